#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

struct soxr;

// Converts a stream of audio between two sample rates as it arrives, time-aligned: the
// filter's own delay is taken out, so sample n of the result sits at n / toRate seconds.
// After the input ends it goes on as silence. The result does not depend on how the input is
// cut into pieces. libsoxr does the work at its high-quality setting: a linear-phase filter of
// 20 bits' precision, flat through the audible band, that keeps what lies beyond the lower
// rate's Nyquist frequency out.
class StreamingResampler
{
public:
    // Throws RenderError when the library refuses the rates.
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
    struct Deleter
    {
        void operator() (soxr* converter) const;
    };

    double speedRatio; // input samples per output sample
    std::unique_ptr<soxr, Deleter> converter;
    juce::AudioBuffer<float> pending; // written but not yet taken, from pendingStart on
    int pendingStart = 0;
    int pendingEnd = 0;
    bool finished = false;
    bool drained = false;
};
