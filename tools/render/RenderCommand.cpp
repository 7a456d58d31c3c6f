#include "RenderCommand.h"

#include "AudioFiles.h"
#include "ConsoleReport.h"
#include "DemoSignal.h"
#include "OfflineRenderer.h"
#include "PluginLocation.h"
#include "PluginParameters.h"
#include "RenderError.h"
#include "Resampler.h"
#include "WaveformPlot.h"

#include "hosting/HostedPlugin.h"

#include <filesystem>
#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;

bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return a == b ||
           std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

juce::File outputFile (const RenderOptions& options)
{
    if (options.output.has_value())
        return *options.output;
    if (options.input.has_value())
        return options.input->getSiblingFile (options.input->getFileNameWithoutExtension() + ".brammolt.wav");
    return juce::File::getCurrentWorkingDirectory().getChildFile ("brammolt-demo.wav");
}

void checkTargets (const RenderOptions& options, const juce::File& output)
{
    for (const auto& target : { std::optional (output), options.png })
        if (target.has_value() && options.input.has_value() && sameFile (*target, *options.input))
            throw RenderError ("refusing to overwrite the input " + options.input->getFullPathName());

    for (const auto& target : { std::optional (output), options.png })
        if (target.has_value() && target->isDirectory())
            throw RenderError ("cannot write " + target->getFullPathName() + ": it is a folder");

    if (options.png.has_value() && sameFile (*options.png, output))
        throw RenderError ("--png and --output both name " + output.getFullPathName());
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = HostedPlugin::load (bundle, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw RenderError ("cannot load the plug-in: " + error);
    return plugin;
}

void configure (PluginParameters& parameters, const RenderOptions& options)
{
    if (options.preset.has_value())
        parameters.applyPreset (*options.preset);
    for (const auto& setting : options.settings)
        parameters.set (setting.identifier, setting.value);
}

AudioClip inputClip (const RenderOptions& options)
{
    if (options.input.has_value())
        return readAudioFile (*options.input);

    const auto sampleRate = options.sampleRate.value_or (demoSampleRate);
    return { DemoSignal::make (sampleRate), sampleRate };
}

// The audio the host plays: the input at the host rate followed by the tail's silence.
juce::AudioBuffer<float> hostInput (const AudioClip& input, double hostRate, double tailSeconds)
{
    auto audio = juce::exactlyEqual (hostRate, input.sampleRate) ? input.samples
                                                                 : resample (input.samples, input.sampleRate, hostRate);
    const auto tail = static_cast<int> (std::lround (tailSeconds * hostRate));
    audio.setSize (audio.getNumChannels(), audio.getNumSamples() + tail, true, true);
    return audio;
}

juce::String plotCaption (const RenderOptions& options, const AudioClip& output)
{
    const auto source = options.input.has_value() ? options.input->getFileName() : juce::String ("built-in demo");
    const auto tempo =
        options.bpm.has_value() ? juce::String (*options.bpm, 1) + " BPM" : juce::String ("no host tempo");
    return source + "  |  " + juce::String (output.lengthInSeconds(), 2) + " s  |  " + tempo;
}
} // namespace

int runRenderTool (const RenderOptions& options)
{
    if (options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    const auto bundle = locatePlugin (options.plugin);

    if (options.listParameters)
    {
        const auto plugin = loadPlugin (bundle, options.sampleRate.value_or (demoSampleRate), options.blockSize);
        PluginParameters parameters (*plugin);
        configure (parameters, options);
        std::cout << parameters.listing();
        return 0;
    }

    const auto output = outputFile (options);
    checkTargets (options, output);

    const auto input = inputClip (options);
    const auto hostRate = options.sampleRate.value_or (input.sampleRate);
    const auto plugin = loadPlugin (bundle, hostRate, options.blockSize);
    PluginParameters parameters (*plugin);
    configure (parameters, options);
    HostedPlugin::deliverParameterChanges (*plugin);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    OfflineRenderer renderer (*plugin, { hostRate, options.blockSize, options.bpm, options.freezeTimes });
    auto rendered = [&]
    {
        ProgressBar progress;
        return renderer.render (hostInput (input, hostRate, options.tailSeconds),
                                [&progress] (double done) { progress.update (done); });
    }();

    AudioClip result { juce::exactlyEqual (hostRate, input.sampleRate)
                           ? std::move (rendered)
                           : resample (rendered, hostRate, input.sampleRate),
                       input.sampleRate };
    const auto tail = static_cast<int> (std::lround (options.tailSeconds * input.sampleRate));
    result.samples.setSize (result.samples.getNumChannels(), input.samples.getNumSamples() + tail, true, true);
    const auto renderSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // Both files are complete on disk before either replaces anything.
    PendingFile wav (output);
    wav.writeWav24 (result);
    std::optional<PendingFile> picture;
    if (options.png.has_value())
    {
        picture.emplace (*options.png);
        picture->writePng (WaveformPlot (options.pngWidth, options.pngHeight)
                               .draw (input, result, plotCaption (options, result), options.freezeTimes));
    }
    wav.commit();
    if (picture.has_value())
        picture->commit();

    std::cout << summaryLine (output, result, renderSeconds) << std::endl;
    return 0;
}
