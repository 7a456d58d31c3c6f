#pragma once

#include "Resampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The renderer's converter given a whole buffer at once: what its streaming use must equal.
inline juce::AudioBuffer<float> resampleWhole (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    StreamingResampler converter (source.getNumChannels(), fromRate, toRate);
    juce::AudioBuffer<float> result (source.getNumChannels(),
                                     static_cast<int> (converter.convertedLength (source.getNumSamples())));
    converter.write (source, source.getNumSamples());
    converter.finish();
    converter.read (result, 0, result.getNumSamples());
    return result;
}
