#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

// What the host side of a render looks like to the plug-in.
struct HostSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> bpm;       // reported through the play head; none when empty
    std::vector<double> freezeTimes; // seconds at which MIDI note 60 is played
};

// Plays audio through a hosted plug-in instance block by block, as a DAW bounces a track:
// offline mode, a running transport, and MIDI notes placed at their sample positions.
class OfflineRenderer
{
public:
    OfflineRenderer (juce::AudioPluginInstance& plugin, HostSettings settings);

    // Renders every sample of input (mono or stereo, at the host rate). progress is told
    // the share of the work done after every block.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input,
                                     const std::function<void (double)>& progress);

private:
    struct TimedMessage
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    std::vector<TimedMessage> freezeNotes (juce::int64 totalSamples) const;
    void prepare (int channels);

    juce::AudioPluginInstance& plugin;
    HostSettings settings;
};
