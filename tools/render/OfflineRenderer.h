#pragma once

#include "PluginParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

// What the host side of a render looks like to the plug-in.
struct HostSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> bpm;              // reported through the play head; none when empty
    double startSeconds = 0.0;              // the timeline's position at the first sample
    std::vector<double> freezeTimes;        // seconds at which MIDI note 60 is played
    std::vector<AutomationLane> automation; // sent through the parameters before each block
};

// Plays audio through a hosted plug-in instance block by block, as a DAW bounces a track:
// offline mode, a running transport, MIDI notes placed at their sample positions and
// parameter automation taken at the start of each block. Nothing of the audio is kept.
class OfflineRenderer
{
public:
    OfflineRenderer (juce::AudioPluginInstance& plugin, HostSettings settings);

    // Sets the bus layout and prepares the plug-in; on the message thread, as VST3 asks.
    void prepare (int channels);

    // Plays totalSamples samples: fill writes each block's input into the block it is
    // given, take receives the block the plug-in made of it. Any thread. Throws RenderError
    // before the first block when a freeze note lies beyond the end.
    void render (juce::int64 totalSamples, const std::function<void (juce::AudioBuffer<float>&)>& fill,
                 const std::function<void (const juce::AudioBuffer<float>&)>& take);

    // On the message thread again.
    void release();

private:
    struct TimedMessage
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    std::vector<TimedMessage> freezeNotes (juce::int64 totalSamples) const;
    void automate (juce::int64 blockStart, std::vector<float>& sent);

    juce::AudioPluginInstance& plugin;
    HostSettings settings;
    int channels = 0;
};
