#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

// A host's first scan: every plug-in JUCE's VST3 and LV2 hosting find in their default
// folders, one "FORMAT<tab>NAME<tab>FILE OR URI" line each, so that a test can see where an
// installed Brammolt is found from.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    for (juce::AudioPluginFormat* format : { static_cast<juce::AudioPluginFormat*> (&vst3),
                                             static_cast<juce::AudioPluginFormat*> (&lv2) })
    {
        for (const auto& identifier : format->searchPathsForPlugins (format->getDefaultLocationsToSearch(), true, false))
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, identifier);
            for (const auto* description : found)
                std::cout << format->getName() << '\t' << description->name << '\t' << identifier << '\n';
        }
    }
    return 0;
}
