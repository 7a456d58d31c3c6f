#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Main bus layouts a host may offer, and whether the plug-in takes them: mono or stereo,
// the same on both sides.
struct BusLayoutCase
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;

    juce::AudioProcessor::BusesLayout layout() const
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (input);
        result.outputBuses.add (output);
        return result;
    }
};

inline std::vector<BusLayoutCase> busLayoutCases()
{
    using Set = juce::AudioChannelSet;
    return {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
    };
}
