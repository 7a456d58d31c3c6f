#pragma once

// Plays a plug-in along a host timeline and reads back where its stutter grid fired. Fully
// wet with Rate 0, the chopper holds one sample of its window, and a retrigger restarts the
// fade-in from silence: every boundary is the one sample of the output that is exactly 0.
// The input is a square wave of 64 samples a cycle, so windows close every cycle and never
// start on 0.

#include "helpers/GridReference.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace gridFixture
{
// A transport in 4/4 that the test moves block by block.
class Transport final : public juce::AudioPlayHead
{
public:
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto bar = std::floor (ppq / 4.0);
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{4, 4});
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (bar * 4.0);
        info.setBarCount (static_cast<juce::int64> (bar));
        return info;
    }
};

inline float squareWave (juce::int64 sample)
{
    return (sample / 32) % 2 == 0 ? 0.5f : -0.5f;
}

inline juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    throw std::logic_error ("no parameter " + name.toStdString());
}

// The plug-in, prepared, played along stretches of a host timeline in blocks of a size.
class Player
{
public:
    Player (juce::AudioProcessor& pluginToPlay, int sampleRate, int blockSize)
        : plugin (pluginToPlay)
        , rate (sampleRate)
        , block (blockSize)
    {
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (rate, block);
        parameterNamed (plugin, "Dry/Wet").setValueNotifyingHost (1.0f);
        parameterNamed (plugin, "Rate").setValueNotifyingHost (0.0f);
        parameterNamed (plugin, "Grid Lock").setValueNotifyingHost (1.0f);

        // A quarter of a second stopped, without the grid, so that the windows fill.
        play (rate / 4, [] (int) {});
        parameterNamed (plugin, "Sync On").setValueNotifyingHost (1.0f);
        played = 0;
    }

    ~Player() { plugin.setPlayHead (nullptr); }

    void setSubdivision (int index) { parameterNamed (plugin, "Subdivision").setValueNotifyingHost (index / 8.0f); }

    // Plays the stretches of a timeline and returns the samples (from its start) that were silent.
    std::vector<int> play (const gridReference::Timeline& timeline)
    {
        setSubdivision (timeline.subdivision);
        const auto starts = gridReference::stretchStarts (timeline);
        const auto first = played;
        transport.playing = true;
        for (size_t s = 0; s < timeline.stretches.size(); ++s)
        {
            const auto& stretch = timeline.stretches[s];
            transport.bpm = stretch.bpm.toDouble();
            const auto start = starts[s].toDouble();
            const auto perSample = transport.bpm / (60.0 * rate);
            auto done = 0;
            play (stretch.samples,
                  [&] (int length)
                  {
                      transport.ppq = start + done * perSample; // as a host counts: from the stretch's start
                      done += length;
                  });
        }
        return silentSince (first);
    }

    // Plays with the transport stopped where it is, and returns the silent samples.
    std::vector<int> playStopped (int samples)
    {
        const auto first = played;
        transport.playing = false;
        play (samples, [] (int) {});
        return silentSince (first);
    }

    Transport transport;

private:
    template <typename BeforeBlock> void play (int samples, BeforeBlock&& beforeBlock)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (auto done = 0; done < samples;)
        {
            const auto length = std::min (block, samples - done);
            buffer.setSize (2, length, false, false, true);
            for (int i = 0; i < length; ++i)
                buffer.setSample (0, i, squareWave (input + i)), buffer.setSample (1, i, squareWave (input + i));
            beforeBlock (length);
            plugin.processBlock (buffer, midi);
            for (int i = 0; i < length; ++i)
                output.push_back (buffer.getSample (0, i));
            input += length;
            played += length;
            done += length;
        }
    }

    std::vector<int> silentSince (int first) const
    {
        std::vector<int> silent;
        const auto begin = static_cast<int> (output.size()) - (played - first);
        for (auto i = begin; i < static_cast<int> (output.size()); ++i)
            if (output[(size_t)i] == 0.0f && output[(size_t)i - 1] != 0.0f)
                silent.push_back (i - begin);
        return silent;
    }

    juce::AudioProcessor& plugin;
    int rate, block;
    juce::int64 input = 0;
    int played = 0;
    std::vector<float> output;
};
// The host timelines every format is held to: rates, tempos, subdivisions, block sizes (one
// sample and odd sizes too) and start positions.
struct TimelineCase
{
    const char* what;
    int blockSize;
    gridReference::Timeline timeline;
};

inline const TimelineCase timelineCases[] = {
    {"1/16 at 120 BPM, 48 kHz, from 0", 512, {48000, 2, {{120, 96000, true, 0}}}},
    {"1/16 at 120 BPM, 44.1 kHz, one-sample blocks", 1, {44100, 2, {{120, 22050, true, {33, 4}}}}},
    {"1/8T at 123.7 BPM, 44.1 kHz, from 13.37", 441, {44100, 3, {{{1237, 10}, 88200, true, {1337, 100}}}}},
    {"1/16. at 90 BPM, 96 kHz, over a bar line", 333, {96000, 8, {{90, 192000, true, {39, 10}}}}},
    {"1/32 at 174 BPM, 48 kHz, odd blocks", 97, {48000, 5, {{174, 48000, true, {6401, 100}}}}},
};
} // namespace gridFixture
