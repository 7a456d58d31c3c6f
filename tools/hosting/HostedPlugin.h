#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a plug-in bundle from disk the way a DAW does: a .lv2 bundle through LV2 hosting, any
// other through VST3 hosting; scans it for its plug-ins and instantiates the first one.
// Returns null with a reason when the bundle cannot be used.
struct HostedPlugin
{
    static std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                            juce::String& error);

    // The description a host lists for the bundle (name, vendor, version, category).
    static std::unique_ptr<juce::PluginDescription> describe (const juce::File& bundle, juce::String& error);

    // An LV2 plug-in hears the values a host sets as events inside its next run, and a host
    // that prepares it restores the state it had before: values set before prepare would
    // reach it a block late. One silent run hands them over; other formats need none.
    static void deliverParameterChanges (juce::AudioPluginInstance& plugin);

    static bool isLv2Bundle (const juce::File& bundle) { return bundle.hasFileExtension ("lv2"); }
};
