/*
 * Renders one job from start to finish. renderFile opens the input, which is a file or the demo,
 * and opens the pending WAV and optional PNG. HostRateInput feeds the plug-in at the host rate,
 * resampling when needed and appending the tail's silence, and PluginSession's OfflineRenderer
 * processes it. FileRateOutput brings the result back to the file rate and cuts it to the file
 * length. It hands each piece to the 24-bit writer, to Levels and to the waveform columns. The
 * plug-in is created and torn down through the MessageThreadCall. Both files are committed only
 * once both are complete.
 */
#include "FileRender.h"

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "OfflineRenderer.h"
#include "RenderError.h"
#include "Resampler.h"
#include "WaveformPlot.h"

#include "hosting/HostedPlugin.h"

#include <cmath>

namespace
{
constexpr double demoSampleRate = 48000.0;
constexpr int chunkSize = 4096;

// The audio the host plays: the input at the host rate followed by the tail's silence. The
// file-rate input also passes the picture's input lane on its way.
class HostRateInput
{
public:
    HostRateInput (AudioInput& input, double hostRate, double tailSeconds, WaveformColumns* inputColumns)
        : source (input)
        , columns (inputColumns)
        , scratch (input.numChannels(), chunkSize)
    {
        // A resampler is made only when the rates differ exactly. audioLength is the input's
        // length in host-rate samples.
        if (! juce::exactlyEqual (hostRate, source.sampleRate()))
            resampler.emplace (source.numChannels(), source.sampleRate(), hostRate);
        audioLength = resampler.has_value() ? resampler->convertedLength (source.length()) : source.length();
        // The tail is added in host samples, so a 2 s tail at 48000 Hz adds 96000.
        totalLength = audioLength + std::lround (tailSeconds * hostRate);
    }

    juce::int64 length() const { return totalLength; }

    void read (juce::AudioBuffer<float>& block)
    {
        auto done = 0;
        while (done < block.getNumSamples())
        {
            // wanted is bounded by the audio still to come. It is 0 once the audio is used up, and
            // the rest of every later block is then filled with silence.
            const auto wanted = static_cast<int> (
                std::min<juce::int64> (block.getNumSamples() - done, std::max<juce::int64> (0, audioLength - position)));
            if (wanted == 0)
            {
                block.clear (done, block.getNumSamples() - done);
                position += block.getNumSamples() - done;
                return;
            }

            auto got = wanted;
            if (resampler.has_value())
                got = resampler->read (block, done, wanted);
            else
                readSource (block, done, wanted);

            // The resampler returns 0 when it holds no output, so more input is pushed into it and
            // the loop tries again.
            if (got == 0)
                feedResampler();
            done += got;
            position += got;
        }
    }

private:
    void readSource (juce::AudioBuffer<float>& destination, int start, int numSamples)
    {
        source.read (destination, start, numSamples);
        sourceRead += numSamples;
        if (columns != nullptr)
            columns->add (destination, start, numSamples);
    }

    void feedResampler()
    {
        const auto left = source.length() - sourceRead;
        if (left <= 0)
        {
            // Once the source is used up, finish() tells the resampler that no more input follows.
            resampler->finish();
            return;
        }
        const auto count = static_cast<int> (std::min<juce::int64> (chunkSize, left));
        // The picture's input lane is fed here, at the file rate, with or without a resampler.
        readSource (scratch, 0, count);
        resampler->write (scratch, count);
    }

    AudioInput& source;
    WaveformColumns* columns;
    std::optional<StreamingResampler> resampler;
    juce::AudioBuffer<float> scratch;
    juce::int64 audioLength = 0;
    juce::int64 totalLength = 0;
    juce::int64 position = 0;
    juce::int64 sourceRead = 0;
};

// The plug-in's output brought back to the file's rate and cut to the file's length plus the
// tail, handed on a piece at a time.
class FileRateOutput
{
public:
    using Deliver = std::function<void (const juce::AudioBuffer<float>&, int numSamples)>;

    FileRateOutput (int channels, double hostRate, double fileRate, juce::int64 hostLength, juce::int64 totalLength,
                    Deliver deliverTo)
        : deliver (std::move (deliverTo))
        , scratch (channels, chunkSize)
        , fileLength (totalLength)
    {
        if (! juce::exactlyEqual (hostRate, fileRate))
            resampler.emplace (channels, hostRate, fileRate);
        // producible is the most this output can yield, capped at fileLength.
        producible = std::min (fileLength, resampler.has_value() ? resampler->convertedLength (hostLength) : hostLength);
    }

    void write (const juce::AudioBuffer<float>& block)
    {
        if (! resampler.has_value())
        {
            // Without a resampler, pass still trims anything beyond fileLength.
            pass (block, block.getNumSamples());
            return;
        }
        resampler->write (block, block.getNumSamples());
        drain();
    }

    void finish()
    {
        if (resampler.has_value())
        {
            resampler->finish();
            drain();
        }
        // scratch is cleared so the padding below is silence and not leftover audio.
        scratch.clear();
        // Pads with silence until fileLength samples have gone out, for when the converted audio
        // comes up short.
        while (delivered < fileLength)
            pass (scratch, static_cast<int> (std::min<juce::int64> (chunkSize, fileLength - delivered)));
    }

private:
    void drain()
    {
        // Reading stops at producible, and a read of 0 means the resampler is waiting for more
        // input.
        while (delivered < producible)
        {
            const auto wanted = static_cast<int> (std::min<juce::int64> (chunkSize, producible - delivered));
            const auto got = resampler->read (scratch, 0, wanted);
            if (got == 0)
                return;
            pass (scratch, got);
        }
    }

    void pass (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        // Trims the last piece. With 99000 of 100000 delivered and 4096 offered, only 1000 pass.
        const auto count = static_cast<int> (std::min<juce::int64> (numSamples, fileLength - delivered));
        if (count <= 0)
            return;
        deliver (audio, count);
        delivered += count;
    }

    Deliver deliver;
    std::optional<StreamingResampler> resampler;
    juce::AudioBuffer<float> scratch;
    juce::int64 fileLength;
    juce::int64 producible = 0;
    juce::int64 delivered = 0;
};

std::unique_ptr<AudioInput> openInput (const RenderJob& job, const RenderSetup& setup)
{
    if (job.input.has_value())
        return std::make_unique<AudioFileInput> (*job.input);
    // The demo plays at the --sample-rate value, or at 48000 Hz without one.
    return std::make_unique<DemoInput> (setup.sampleRate.value_or (demoSampleRate));
}

juce::String plotCaption (const RenderSetup& setup, const RenderJob& job, double seconds)
{
    const auto source = job.input.has_value() ? job.input->getFileName() : juce::String ("built-in demo");
    const auto tempo = setup.bpm.has_value() ? juce::String (*setup.bpm, 1) + " BPM" : juce::String ("no host tempo");
    return source + "  |  " + juce::String (seconds, 2) + " s  |  " + tempo;
}

// The job's own instance, created, prepared, released and destroyed on the message thread.
class PluginSession
{
public:
    PluginSession (const RenderSetup& setup, double hostRate, int channels, const MessageThreadCall& call)
        : onMessageThread (call)
    {
        // Loading, applying parameters and preparing all run in one message-thread call.
        onMessageThread (
            [&]
            {
                juce::String error;
                plugin = HostedPlugin::load (setup.bundle, hostRate, setup.blockSize, error);
                if (plugin == nullptr)
                    throw RenderError ("cannot load the plug-in: " + error);
                try
                {
                    // Parameters are set and delivered before the renderer is built and prepared.
                    PluginParameters::apply (*plugin, setup.parameterValues);
                    HostedPlugin::deliverParameterChanges (*plugin);
                    renderer.emplace (*plugin, HostSettings{hostRate, setup.blockSize, setup.bpm, setup.startSeconds,
                                                            setup.freezeTimes, setup.automation});
                    renderer->prepare (channels);
                }
                catch (...)
                {
                    // A constructor that throws never reaches the destructor, so a plug-in that
                    // loaded is released here, still on the message thread.
                    close();
                    throw;
                }
            });
    }

    ~PluginSession()
    {
        // Teardown also goes through the message thread.
        onMessageThread ([this] { close(); });
    }

    OfflineRenderer& getRenderer() { return *renderer; }

private:
    void close()
    {
        // The renderer is released and reset before the plug-in it was built on is destroyed.
        if (renderer.has_value())
            renderer->release();
        renderer.reset();
        plugin.reset();
    }

    MessageThreadCall onMessageThread;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::optional<OfflineRenderer> renderer;
};
} // namespace

RenderedFile renderFile (const RenderSetup& setup, const RenderJob& job, const MessageThreadCall& onMessageThread,
                         const RenderProgress& progress)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto input = openInput (job, setup);
    const auto fileRate = input->sampleRate();
    const auto hostRate = setup.sampleRate.value_or (fileRate);
    const auto channels = input->numChannels();
    // fileLength counts file-rate samples and includes the tail. A 10 s input at 44100 Hz with a
    // 0.5 s tail gives 441000 + 22050.
    const auto fileLength = input->length() + std::lround (setup.tailSeconds * fileRate);

    // Both targets are opened first, so that one that cannot be written fails before any work.
    PendingFile wav (job.output);
    wav.open();
    std::optional<PendingFile> picture;
    std::optional<WaveformPlot> plot;
    std::optional<WaveformColumns> inputColumns, outputColumns;
    if (job.png.has_value())
    {
        picture.emplace (*job.png);
        picture->open();
        plot.emplace (setup.pngWidth, setup.pngHeight);
        // Both lanes cover the same span of fileLength samples.
        inputColumns.emplace (fileLength, plot->columns());
        outputColumns.emplace (fileLength, plot->columns());
    }

    HostRateInput hostInput (*input, hostRate, setup.tailSeconds, inputColumns ? &*inputColumns : nullptr);
    auto writer = wav.createWav24Writer (fileRate, channels);
    Levels levels;
    FileRateOutput output (channels, hostRate, fileRate, hostInput.length(), fileLength,
                           [&] (const juce::AudioBuffer<float>& audio, int numSamples)
                           {
                               if (! writer.write (audio, numSamples))
                                   throw RenderError ("cannot write " + job.output.getFullPathName() +
                                                      ": the disk refused the data");
                               levels.add (audio, 0, numSamples);
                               if (outputColumns.has_value())
                                   outputColumns->add (audio, 0, numSamples);
                           });

    // Progress learns the job's audio seconds before rendering starts.
    progress.ahead (static_cast<double> (hostInput.length()) / hostRate);
    {
        // The scope ends the session before output.finish and writer.close, so the plug-in is
        // already released when the file is completed.
        PluginSession session (setup, hostRate, channels, onMessageThread);
        session.getRenderer().render (
            hostInput.length(), [&] (juce::AudioBuffer<float>& block) { hostInput.read (block); },
            [&] (const juce::AudioBuffer<float>& block)
            {
                output.write (block);
                progress.done (block.getNumSamples() / hostRate);
                // Checked after every block, so an interruption lands between two blocks. The
                // throw still runs the session's destructor.
                if (progress.stopRequested())
                    throw RenderInterrupted();
            });
    }
    output.finish();
    if (! writer.close())
        throw RenderError ("cannot write " + job.output.getFullPathName() + ": the disk refused the data");

    // The reported length includes the tail.
    const auto seconds = static_cast<double> (fileLength) / fileRate;
    if (picture.has_value())
        picture->writePng (plot->draw (*inputColumns, *outputColumns, seconds, plotCaption (setup, job, seconds),
                                       setup.freezeTimes));

    // Both files are complete on disk before either replaces anything.
    wav.commit();
    if (picture.has_value())
        picture->commit();

    // The time covers the whole job, including loading the plug-in and writing the files.
    const auto renderSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return { job.output, seconds, channels, fileRate, levels.peak(), levels.rms(), renderSeconds };
}
