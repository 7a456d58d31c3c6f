#include "Resampler.h"

#include <cmath>
#include <cstring>

namespace
{
// The step of the first, thrown-away output: it lines the next one up with the first input sample.
constexpr double primingStep = juce::WindowedSincInterpolator::getBaseLatency();
} // namespace

StreamingResampler::StreamingResampler (int numChannels, double fromRate, double toRate)
    : speedRatio (fromRate / toRate)
    , interpolators (static_cast<size_t> (numChannels))
    , pending (numChannels, 0)
{
}

juce::int64 StreamingResampler::convertedLength (juce::int64 inputLength) const
{
    return std::llround (static_cast<double> (inputLength) / speedRatio);
}

void StreamingResampler::write (const juce::AudioBuffer<float>& source, int numSamples)
{
    if (pendingCount + numSamples > pending.getNumSamples())
        pending.setSize (pending.getNumChannels(), pendingCount + numSamples, true, false, true);
    for (int channel = 0; channel < pending.getNumChannels(); ++channel)
        pending.copyFrom (channel, pendingCount, source, channel, 0, numSamples);
    pendingCount += numSamples;
}

int StreamingResampler::inputForNextOutput() const
{
    auto needed = 0;
    for (auto p = position; p >= 1.0; p -= 1.0)
        ++needed;
    return needed;
}

int StreamingResampler::read (juce::AudioBuffer<float>& destination, int startSample, int maxSamples)
{
    // Past the end the interpolator reads silence, as it would past the end of a whole buffer.
    const auto silenceNeeded = [&] (int wanted)
    {
        if (finished && wanted > pendingCount)
        {
            if (wanted > pending.getNumSamples())
                pending.setSize (pending.getNumChannels(), wanted, true, false, true);
            pending.clear (pendingCount, wanted - pendingCount);
            pendingCount = wanted;
        }
        return wanted <= pendingCount;
    };

    auto used = 0;
    if (! primed)
    {
        if (! silenceNeeded (inputForNextOutput()))
            return 0;
        for (size_t channel = 0; channel < interpolators.size(); ++channel)
        {
            auto primer = 0.0f;
            used = interpolators[channel].process (primingStep, pending.getReadPointer (static_cast<int> (channel)),
                                                   &primer, 1);
        }
        position = position - used + primingStep;
        primed = true;
    }

    // Count the outputs the input at hand covers, then make them in one call per channel.
    auto produced = 0;
    auto consumed = used;
    for (; produced < maxSamples; ++produced)
    {
        const auto needed = inputForNextOutput();
        if (! silenceNeeded (consumed + needed))
            break;
        consumed += needed;
        position = position - needed + speedRatio;
    }

    for (int channel = 0; channel < destination.getNumChannels() && produced > 0; ++channel)
        interpolators[static_cast<size_t> (channel)].process (speedRatio, pending.getReadPointer (channel, used),
                                                              destination.getWritePointer (channel, startSample),
                                                              produced);

    // What was taken leaves the front of the pending input.
    const auto left = pendingCount - consumed;
    for (int channel = 0; channel < pending.getNumChannels() && consumed > 0; ++channel)
        std::memmove (pending.getWritePointer (channel), pending.getReadPointer (channel, consumed),
                      static_cast<size_t> (left) * sizeof (float));
    pendingCount = left;
    return produced;
}
