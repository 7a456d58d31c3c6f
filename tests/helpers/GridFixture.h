#pragma once

// Plays a plug-in along a host timeline and reads back where its stutter grid fired. A grid
// retrigger restarts the fade-in of the wet signal from silence with the sample after the
// boundary, so fully wet, that sample is exactly 0 with sound right after it. The input is a square wave of one
// second a cycle: windows of a second, which a retrigger every quarter second or sooner never
// plays to their end (an end would cross-fade through 0 too). Two seconds of lead-in into the
// timeline fill the windows first.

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

inline float squareWave (juce::int64 sample, int sampleRate)
{
    return (sample / (sampleRate / 2)) % 2 == 0 ? 0.5f : -0.5f;
}

// The samples of a render at which the grid fired. One of the last two samples does not show.
inline std::vector<int> boundariesIn (const float* output, int numSamples)
{
    std::vector<int> found;
    for (int i = 1; i + 1 < numSamples; ++i)
        if (juce::exactlyEqual (output[i], 0.0f) && ! juce::exactlyEqual (output[i + 1], 0.0f))
            found.push_back (i - 1);
    return found;
}

inline juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    throw std::logic_error ("no parameter " + name.toStdString());
}

inline int leadInSamples (const gridReference::Timeline& timeline)
{
    return 2 * timeline.sampleRate;
}

// The timeline with two seconds at its first tempo leading into it.
inline gridReference::Timeline withLeadIn (gridReference::Timeline timeline)
{
    auto& first = timeline.stretches.front();
    const auto length = leadInSamples (timeline);
    const auto start = first.start - gridReference::Fraction (length) * first.bpm / (60 * timeline.sampleRate);
    first.jumps = false;
    timeline.stretches.insert (timeline.stretches.begin(), {first.bpm, length, true, start});
    return timeline;
}

inline int lengthOf (const gridReference::Timeline& timeline)
{
    auto length = 0;
    for (const auto& stretch : timeline.stretches)
        length += stretch.samples;
    return length;
}

// Where the boundaries of the timeline fall after the lead-in into it, but for the last two
// samples, where they would not show.
inline std::vector<int> expectedBoundaries (const gridReference::Timeline& timeline)
{
    std::vector<int> expected;
    for (const auto boundary : gridReference::boundaries (withLeadIn (timeline)))
        if (const auto at = boundary - leadInSamples (timeline); at >= 0 && at < lengthOf (timeline) - 2)
            expected.push_back (at);
    return expected;
}

// The plug-in, prepared, fully wet, Sync and Grid Lock on, played along stretches of a host
// timeline in blocks of a size (by default the size it was prepared for).
class Player
{
public:
    Player (juce::AudioProcessor& pluginToPlay, int sampleRate, int blockSize, int preparedSize = 0)
        : plugin (pluginToPlay)
        , rate (sampleRate)
        , block (blockSize)
    {
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (rate, preparedSize > 0 ? preparedSize : block);
        for (const auto* name : {"Dry/Wet", "Sync On", "Grid Lock"})
            parameterNamed (plugin, name).setValueNotifyingHost (1.0f);
    }

    ~Player() { plugin.setPlayHead (nullptr); }

    // Plays the lead-in and the stretches of a timeline; returns where the grid fired after the lead-in.
    std::vector<int> play (const gridReference::Timeline& timeline)
    {
        parameterNamed (plugin, "Subdivision").setValueNotifyingHost (static_cast<float> (timeline.subdivision) / 8.0f);
        const auto first = static_cast<int> (output.size()) + leadInSamples (timeline);
        const auto whole = withLeadIn (timeline);
        const auto starts = gridReference::stretchStarts (whole);
        transport.playing = true;
        for (size_t s = 0; s < whole.stretches.size(); ++s)
        {
            const auto& stretch = whole.stretches[s];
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
        return boundariesSince (first);
    }

    // Plays on with the transport stopped where it is; returns where the grid fired.
    std::vector<int> playStopped (int samples)
    {
        const auto first = static_cast<int> (output.size());
        transport.playing = false;
        play (samples, [] (int) {});
        return boundariesSince (first);
    }

    Transport transport;

private:
    template <typename BeforeBlock>
    void play (int samples, BeforeBlock&& beforeBlock)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (auto done = 0; done < samples;)
        {
            const auto length = std::min (block, samples - done);
            buffer.setSize (2, length, false, false, true);
            for (int i = 0; i < length; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, squareWave (input + i, rate));
            beforeBlock (length);
            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
            input += length;
            done += length;
        }
    }

    std::vector<int> boundariesSince (int first) const
    {
        return boundariesIn (output.data() + first, static_cast<int> (output.size()) - first);
    }

    juce::AudioProcessor& plugin;
    int rate, block;
    juce::int64 input = 0;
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
