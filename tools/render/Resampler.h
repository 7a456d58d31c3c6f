#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Converts audio between the file's and the host's sample rate, time-aligned: the
// interpolator's own delay is taken out, so sample n of the result sits at n / toRate seconds.
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double fromRate, double toRate);
