#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Converts a stream of audio between two sample rates as it arrives, time-aligned: the
// interpolator's own delay is taken out, so sample n of the result sits at n / toRate
// seconds. After the input ends it goes on as silence. The result does not depend on how
// the input is cut into pieces.
class StreamingResampler
{
public:
    StreamingResampler (int numChannels, double fromRate, double toRate);

    // How many samples the whole of an input of inputLength samples converts to.
    juce::int64 convertedLength (juce::int64 inputLength) const;

    // Appends numSamples samples of every channel of source.
    void write (const juce::AudioBuffer<float>& source, int numSamples);

    // The input has ended: from now on every sample asked for can be made.
    void finish() { finished = true; }

    // Makes as many samples as the input written so far allows, at most maxSamples, into
    // destination from startSample on, and returns how many.
    int read (juce::AudioBuffer<float>& destination, int startSample, int maxSamples);

private:
    // How many more input samples the next output sample takes. It follows the interpolator's
    // own bookkeeping step for step, so that each call takes exactly what it was given.
    int inputForNextOutput() const;

    double speedRatio;
    std::vector<juce::WindowedSincInterpolator> interpolators;
    juce::AudioBuffer<float> pending; // written but not yet taken, from sample 0
    int pendingCount = 0;
    double position = 1.0;
    bool primed = false;
    bool finished = false;
};
