#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct ParameterSetting
{
    juce::String identifier;
    juce::String value;
};

struct RenderOptions
{
    std::optional<juce::File> input;
    std::optional<juce::File> output;
    std::optional<juce::File> png;
    int pngWidth = 960;
    int pngHeight = 360;
    std::optional<juce::File> preset;
    std::vector<ParameterSetting> settings;
    std::optional<double> bpm;
    std::vector<double> freezeTimes;
    std::optional<double> sampleRate;
    int blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<juce::File> plugin;
    bool listParameters = false;
    bool showHelp = false;
};

// Reads the arguments after the program name; throws RenderError on anything it cannot use.
RenderOptions parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
