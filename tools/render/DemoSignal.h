#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A stereo loop made in code so the tool can be tried without any audio file: four bars
// at 120 BPM (8 s) of drums, bass and a chord stab, giving the plug-in zero crossings,
// transients and a tempo to lock to.
struct DemoSignal
{
    static constexpr double bpm = 120.0;
    static constexpr int bars = 4;

    static juce::AudioBuffer<float> make (double sampleRate);
};
