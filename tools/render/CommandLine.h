#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

struct ParameterSetting
{
    juce::String identifier;
    juce::String value;
};

// "--automate ID=T:V,T:V,...": times in seconds, values as text for the parameter to judge.
struct AutomationSetting
{
    juce::String identifier;
    std::vector<std::pair<double, juce::String>> points;
};

// A file or folder named on the command line; a trailing slash says it is meant as a folder.
struct PathArgument
{
    juce::File file;
    bool namesFolder = false;
};

struct RenderOptions
{
    std::vector<juce::File> inputs; // files and folders, as given
    std::optional<PathArgument> output;
    std::optional<PathArgument> png;
    int pngWidth = 960;
    int pngHeight = 360;
    std::optional<juce::File> preset;
    std::vector<ParameterSetting> settings;
    std::vector<AutomationSetting> automation;
    std::optional<double> bpm;
    double startSeconds = 0.0; // where on the host's timeline the input begins
    std::vector<double> freezeTimes;
    std::optional<double> sampleRate;
    int blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<int> jobs;
    std::optional<juce::File> plugin;
    bool listParameters = false;
    bool showHelp = false;
};

// Reads the arguments after the program name; throws RenderError on anything it cannot use.
RenderOptions parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();
