#pragma once

#include "FileRender.h"

// Renders the jobs on up to `workers` threads at once, each file through its own plug-in
// instance, while the calling thread, the message thread, creates and releases the instances
// (as VST3 asks) and keeps the console up to date. A file that fails is reported in one line
// and the others go on.
class BatchRunner
{
public:
    BatchRunner (const RenderSetup& setup, const BatchPlan& plan, int workers);

    // Returns the exit status (ExitStatus, or the interruption's). An interruption stops every
    // file between two blocks and removes what it had written.
    int run();

private:
    struct Outcome
    {
        std::optional<RenderedFile> rendered;
        juce::String error;
    };

    void renderJobs();
    void report (size_t job);
    juce::String progressText (double fractionDone, double elapsedSeconds) const;

    const RenderSetup& setup;
    const BatchPlan& plan;
    int workers;

    std::vector<Outcome> outcomes;
    std::atomic<size_t> nextJob { 0 };
    std::atomic<int> working { 0 };
    std::atomic<int> filesDone { 0 };
    std::atomic<double> audioSecondsAhead { 0.0 };
    std::atomic<double> audioSecondsDone { 0.0 };
    ProgressDisplay progress;
};
