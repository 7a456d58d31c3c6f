/*
 * Renders every job of a plan on a pool of worker threads while the main thread runs the message
 * loop, which is where progress redraws, per-file reports and any work handed over through
 * callOnMessageThread happen. Workers take job indices from a shared counter, store each result in
 * its own slot of outcomes and post a report for it. The last worker to finish stops the dispatch
 * loop, which lets run join the threads and total the outcomes.
 */
#include "BatchRunner.h"

#include "ExitStatus.h"
#include "Interruption.h"
#include "RenderError.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <thread>

namespace
{
void callOnMessageThread (const std::function<void()>& function)
{
    struct Call
    {
        const std::function<void()>& function;
        std::exception_ptr failure;
    } call { function, nullptr };

    // Blocks the worker until the function has run on the message thread; an exception cannot
    // cross that boundary, so it is stored in the Call and rethrown here on the worker.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* data) -> void*
        {
            auto& pending = *static_cast<Call*> (data);
            try
            {
                pending.function();
            }
            catch (...)
            {
                pending.failure = std::current_exception();
            }
            return nullptr;
        },
        &call);

    // A failure is rethrown only after the message thread has returned, so the worker's catch
    // blocks see it as if the function had run there.
    if (call.failure != nullptr)
        std::rethrow_exception (call.failure);
}

// Redraws the progress line a few times a second on the message thread.
class ProgressTimer final : private juce::Timer
{
public:
    explicit ProgressTimer (std::function<void()> redraw) : callback (std::move (redraw)) { startTimerHz (8); }
    ~ProgressTimer() override { stopTimer(); }

private:
    void timerCallback() override { callback(); }

    std::function<void()> callback;
};
} // namespace

BatchRunner::BatchRunner (const RenderSetup& renderSetup, const BatchPlan& batchPlan, int workerCount)
    : setup (renderSetup)
    , plan (batchPlan)
    , workers (juce::jlimit (1, static_cast<int> (batchPlan.jobs.size()), workerCount))
    , outcomes (batchPlan.jobs.size())
{
}

void BatchRunner::renderJobs()
{
    // Each index is taken once, so no two workers render the same job; an interruption stops
    // workers from taking new jobs, but a job already started still runs.
    for (auto job = nextJob++; job < plan.jobs.size() && !Interruption::requested(); job = nextJob++)
    {
        auto& outcome = outcomes[job];
        try
        {
            outcome.rendered = renderFile (setup, plan.jobs[job], callOnMessageThread,
                                           {[this] (double seconds) { audioSecondsAhead += seconds; },
                                            [this] (double seconds) { audioSecondsDone += seconds; },
                                            [] { return Interruption::requested(); }});
        }
        catch (const RenderInterrupted&)
        {
            // An interrupted job is neither counted nor reported, and its outcome keeps neither a
            // result nor an error.
            break;
        }
        catch (const RenderError& error)
        {
            outcome.error = error.what();
        }
        catch (const std::bad_alloc&)
        {
            outcome.error = "not enough memory to render " + plan.jobs[job].output.getFullPathName();
        }
        catch (const std::exception& error)
        {
            outcome.error = "cannot render " + plan.jobs[job].output.getFullPathName() + ": " + error.what();
        }
        // filesDone goes up before the report is posted, so a redraw never shows fewer files than
        // have been reported.
        ++filesDone;
        juce::MessageManager::callAsync ([this, job] { report (job); });
    }

    // The last worker to finish ends the run once everything it reported has been shown.
    if (--working == 0)
        juce::MessageManager::getInstance()->stopDispatchLoop();
}

void BatchRunner::report (size_t job)
{
    const auto& outcome = outcomes[job];
    // The progress line is cleared first so a report never prints onto the end of a half-drawn
    // bar.
    progress.clear();
    if (outcome.rendered.has_value())
    {
        if (! plan.isBatch)
            std::cout << summaryLine (*outcome.rendered) << std::endl;
        return;
    }

    // Most reasons name the input already; in a batch every line says which file it is about.
    const auto& input = plan.jobs[job].input;
    // For example, an error that already contains the input's path gets no prefix, while one
    // naming only the output gets the input's path and a colon in front.
    const auto about = plan.isBatch && input.has_value() && ! outcome.error.contains (input->getFullPathName())
                           ? input->getFullPathName() + ": "
                           : juce::String();
    std::cerr << "brammolt-render: " << about << outcome.error << std::endl;
}

juce::String BatchRunner::progressText (double fractionDone, double elapsedSeconds) const
{
    const auto audio = audioSecondsDone.load();
    // The speed is audio time over wall time: 120 seconds of audio rendered in 10 seconds shows
    // "12.0x".
    const auto speed = elapsedSeconds > 0.0 ? juce::String (audio / elapsedSeconds, 1) + "x" : juce::String ("-");
    const auto done = plan.jobs.size() > 1
                          ? juce::String (filesDone.load()) + "/" + juce::String (plan.jobs.size()) + " files  " +
                                durationText (audio) + " of audio"
                          : juce::String (juce::roundToInt (fractionDone * 100.0)) + "%  " + durationText (audio) +
                                " of " + durationText (audioSecondsAhead.load());
    return done + "  " + speed + " real time";
}

int BatchRunner::run()
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [started] { return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0; };

    std::optional<ProgressTimer> timer;
    if (progress.isShown())
        timer.emplace (
            [&]
            {
                // A single file fills the bar as its audio goes by, a batch as its files are done.
                const auto ahead = audioSecondsAhead.load();
                // A batch of 10 with 4 files done gives 0.4; a single file with 30 of 120 seconds
                // done gives 0.25.
                const auto fraction = plan.jobs.size() > 1 ? filesDone.load() / static_cast<double> (plan.jobs.size())
                                      : ahead > 0.0        ? audioSecondsDone.load() / ahead
                                                           : 0.0;
                progress.show (fraction, progressText (fraction, elapsed()));
            });

    // The count is set before any thread starts, so a worker that ends at once cannot bring it to
    // zero while others are still to come.
    working = workers;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back ([this] { renderJobs(); });
    // Returns only when the last worker calls stopDispatchLoop.
    juce::MessageManager::getInstance()->runDispatchLoop();
    for (auto& thread : threads)
        thread.join();
    // The timer goes before the line is cleared, so no redraw can bring the bar back afterwards.
    timer.reset();
    progress.clear();

    // An interrupted run closes with the one line that says so, in main.
    if (Interruption::requested())
        return Interruption::exitStatus();

    std::vector<RenderedFile> rendered;
    for (const auto& outcome : outcomes)
        if (outcome.rendered.has_value())
            rendered.push_back (*outcome.rendered);
    // Outcomes without a rendered file are counted as failed.
    const auto failed = static_cast<int> (outcomes.size() - rendered.size());

    if (plan.isBatch)
        std::cout << summaryTable (rendered, failed, elapsed()) << std::flush;
    return failed == 0 ? ExitStatus::rendered : ExitStatus::filesFailed;
}
