#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// What the audio callback benchmarks process, so that the engine alone (brammolt_bench) and
// the engine in each format (brammolt_format_bench) measure the same work.
namespace benchmarkWork
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

// Every stage working, in the parameters' own units.
inline constexpr std::pair<const char*, float> everythingOn[] = {
    {ParameterIds::glitchProb, 1.0f},  {ParameterIds::chaos, 0.5f},   {ParameterIds::reverseProb, 0.5f},
    {ParameterIds::rate, 1.5f},        {ParameterIds::syncOn, 1.0f},  {ParameterIds::quant, 0.5f},
    {ParameterIds::trans, 0.5f},       {ParameterIds::leveler, 1.0f}, {ParameterIds::bitDepth, 8.0f},
    {ParameterIds::srReduction, 4.0f}, {ParameterIds::drive, 4.0f},
};

// A row of the parameter table, by identifier.
inline const ParameterFacts& factsOf (const char* id)
{
    for (const auto& facts : parameterTable)
        if (std::strcmp (facts.id, id) == 0)
            return facts;
    return parameterTable.front(); // every id above is in the table
}

// A value in a parameter's own units as the normalised value a host sends.
inline float normalised (const char* id, float value)
{
    const auto& facts = factsOf (id);
    return (value - facts.start) / (facts.end - facts.start);
}

// Ten seconds of a bass note with an overtone, a little noise and a beat of accents,
// so that segments close, transients fire and silence never sets in.
inline std::vector<float> musicLikeInput()
{
    std::vector<float> signal (static_cast<size_t> (sampleRate * 10));
    juce::Random random (1);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        const auto accent = std::exp (-std::fmod (t, 0.25) * 20.0);
        signal[i] = static_cast<float> ((0.3 + 0.4 * accent) *
                                            (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t) +
                                             0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t)) +
                                        0.01 * (random.nextDouble() - 0.5));
    }
    return signal;
}
// The input a block at a time, every channel the same, starting over at its end.
class InputFeed
{
public:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        const auto length = static_cast<size_t> (buffer.getNumSamples());
        if (position + length > input.size())
            position = 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input.data() + position, buffer.getNumSamples());
        position += length;
    }

private:
    std::vector<float> input = musicLikeInput();
    size_t position = 0;
};
} // namespace benchmarkWork
