#pragma once

#include "AudioFiles.h"

// A stereo loop made in code so the tool can be tried without any audio file: four bars
// at 120 BPM (8 s) of drums, bass and a chord stab, giving the plug-in zero crossings,
// transients and a tempo to lock to.
struct DemoSignal
{
    static constexpr double bpm = 120.0;
    static constexpr int bars = 4;

    static juce::AudioBuffer<float> make (double sampleRate);
};

// The demo as the input of a render.
class DemoInput final : public AudioInput
{
public:
    explicit DemoInput (double sampleRate);

    int numChannels() const override { return audio.getNumChannels(); }
    double sampleRate() const override { return rate; }
    juce::int64 length() const override { return audio.getNumSamples(); }
    void read (juce::AudioBuffer<float>& destination, int startSample, int numSamples) override;

private:
    double rate;
    juce::AudioBuffer<float> audio;
    int position = 0;
};
