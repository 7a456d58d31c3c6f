#include "Resampler.h"

#include <cmath>

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    const auto speedRatio = fromRate / toRate;
    const auto length = static_cast<int> (std::llround (source.getNumSamples() / speedRatio));
    juce::AudioBuffer<float> result (source.getNumChannels(), length);

    // One silent sample after the end keeps the interpolator's input non-empty after the primer.
    std::vector<float> padded (static_cast<size_t> (source.getNumSamples()) + 1, 0.0f);
    const auto available = static_cast<int> (padded.size());

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        std::copy_n (source.getReadPointer (channel), source.getNumSamples(), padded.begin());

        // A throw-away first output whose step is the interpolator's delay lines the next
        // output up with the first input sample; past the end the interpolator reads silence.
        juce::WindowedSincInterpolator interpolator;
        auto primer = 0.0f;
        const auto used = interpolator.process (juce::WindowedSincInterpolator::getBaseLatency(), padded.data(),
                                                &primer, 1, available, 0);
        interpolator.process (speedRatio, padded.data() + used, result.getWritePointer (channel), length,
                              available - used, 0);
    }
    return result;
}
