#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>

namespace
{
// One second of a 220 Hz tone through the plug-in, as a host's first play would send it:
// returns the output's RMS, or a negative number when the plug-in does not load.
double playTone (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    const auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr)
        return -1.0;

    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int count = 0;
    for (int start = 0; start < static_cast<int> (sampleRate); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f *
                                                static_cast<float> (start + i) / static_cast<float> (sampleRate));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                sum += juce::square (static_cast<double> (buffer.getSample (channel, i)));
        count += 2 * blockSize;
    }
    instance->releaseResources();
    return std::sqrt (sum / count);
}
} // namespace

// A host's first scan: every plug-in JUCE's VST3 and LV2 hosting find in their default
// folders, one "FORMAT<tab>NAME<tab>FILE OR URI" line each, so that a test can see where an
// installed Brammolt is found from. With --play, each Brammolt found is also loaded and
// played a tone, and the line ends with the output's RMS.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto play = argc > 1 && juce::String (argv[1]) == "--play";

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    for (juce::AudioPluginFormat* format :
         {static_cast<juce::AudioPluginFormat*> (&vst3), static_cast<juce::AudioPluginFormat*> (&lv2)})
    {
        for (const auto& identifier :
             format->searchPathsForPlugins (format->getDefaultLocationsToSearch(), true, false))
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, identifier);
            for (const auto* description : found)
            {
                std::cout << format->getName() << '\t' << description->name << '\t' << identifier;
                if (play && description->name == "Brammolt")
                    std::cout << '\t' << playTone (*format, *description);
                std::cout << std::endl;
            }
        }
    }
    return 0;
}
