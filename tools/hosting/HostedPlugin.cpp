#include "hosting/HostedPlugin.h"

std::unique_ptr<juce::PluginDescription> HostedPlugin::describe (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load (const juce::File& bundle,
                                                               double sampleRate,
                                                               int blockSize,
                                                               juce::String& error)
{
    const auto description = describe (bundle, error);
    if (description == nullptr)
        return nullptr;

    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in in " + bundle.getFullPathName() + " could not be instantiated";
    return instance;
}
