#include "RenderCommand.h"

#include "BatchRunner.h"
#include "ExitStatus.h"
#include "PluginLocation.h"
#include "PluginParameters.h"
#include "RenderBatch.h"
#include "RenderError.h"

#include "hosting/HostedPlugin.h"

#include <iostream>
#include <thread>

namespace
{
constexpr double demoSampleRate = 48000.0;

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
    parameters.resetToDefaults();
    if (options.preset.has_value())
        parameters.applyPreset (*options.preset);
    for (const auto& setting : options.settings)
        parameters.set (setting.identifier, setting.value);
}

std::vector<AutomationLane> automationLanes (const PluginParameters& parameters, const RenderOptions& options)
{
    std::vector<AutomationLane> lanes;
    for (const auto& setting : options.automation)
    {
        auto lane = parameters.lane (setting.identifier, setting.points);
        for (const auto& earlier : lanes)
            if (earlier.parameterIndex() == lane.parameterIndex())
                throw RenderError ("--automate names " + setting.identifier + " twice");
        lanes.push_back (std::move (lane));
    }
    return lanes;
}

// The settings are checked once, on an instance of their own, before anything is written;
// every file then starts its own instance from the values found here.
RenderSetup renderSetup (const RenderOptions& options, const juce::File& bundle, juce::AudioPluginInstance& plugin)
{
    PluginParameters parameters (plugin);
    configure (parameters, options);
    auto lanes = automationLanes (parameters, options);
    PluginParameters::applyStart (plugin, lanes);

    return {bundle,
            parameters.values(),
            std::move (lanes),
            options.sampleRate,
            options.blockSize,
            options.bpm,
            options.startSeconds,
            options.freezeTimes,
            options.tailSeconds,
            options.pngWidth,
            options.pngHeight};
}
} // namespace

int runRenderTool (const RenderOptions& options)
{
    if (options.showHelp)
    {
        std::cout << usageText();
        return ExitStatus::rendered;
    }

    const auto bundle = locatePlugin (options.plugin);

    if (options.listParameters)
    {
        const auto plugin = loadPlugin (bundle, options.sampleRate.value_or (demoSampleRate), options.blockSize);
        PluginParameters parameters (*plugin);
        configure (parameters, options);
        std::cout << parameters.listing();
        return ExitStatus::rendered;
    }

    const auto plan = planBatch (options);

    // The instance that checks the settings stays loaded until the run is over. The host's run
    // loop, which the plug-in's instances share, goes with the last of them, and an event for it
    // may still be on its way: with one instance always there it never goes mid-run.
    const auto keeper = loadPlugin (bundle, options.sampleRate.value_or (demoSampleRate), options.blockSize);
    const auto setup = renderSetup (options, bundle, *keeper);
    for (const auto& folder : plan.foldersToCreate)
        if (! folder.createDirectory())
            throw RenderError ("cannot create the folder " + folder.getFullPathName());

    const auto cores = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    return BatchRunner (setup, plan, options.jobs.value_or (cores)).run();
}
