#include "Resampler.h"

#include <cmath>

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    const auto speedRatio = fromRate / toRate;
    const auto length = static_cast<int> (std::llround (source.getNumSamples() / speedRatio));
    const auto delay = static_cast<int> (std::lround (juce::WindowedSincInterpolator::getBaseLatency() / speedRatio));

    juce::AudioBuffer<float> result (source.getNumChannels(), length);
    std::vector<float> scratch (static_cast<size_t> (length + delay));
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        // Past the end of the source the interpolator is fed silence.
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (speedRatio, source.getReadPointer (channel), scratch.data(), length + delay,
                              source.getNumSamples(), 0);
        result.copyFrom (channel, 0, scratch.data() + delay, length);
    }
    return result;
}
