/*
 * Mixes the pipeline's dry copy back into the processed buffer with equal-power gains. setMix
 * stores the old gains and flags a ramp, which the next apply spreads across that whole block
 * before clearing the flag. Later blocks use the constant gains. startAt and prepare clear the
 * flag, so no ramp is pending afterwards.
 */
#include "engine/DryWetMixer.h"

void DryWetMixer::prepare (int maximumBlockSize)
{
    if (dry.getNumChannels() != 2 || dry.getNumSamples() != maximumBlockSize)
        dry.setSize (2, maximumBlockSize);
    rampPending = false;
}

void DryWetMixer::release()
{
    dry.setSize (0, 0);
}

void DryWetMixer::setMix (float mix) noexcept
{
    // d² + w² = 1 keeps the power constant; for example, mix 0.25 gives dry about 0.866 and wet
    // 0.5.
    const auto d = std::sqrt (1.0f - mix);
    const auto w = std::sqrt (mix);
    // Changes under 1e-4 are ignored, so calling again with the same mix does not restart a ramp.
    if (std::abs (d - dryGain) > 1.0e-4f || std::abs (w - wetGain) > 1.0e-4f)
    {
        previousWetGain = wetGain;
        wetGain = w;
        previousDryGain = dryGain;
        dryGain = d;
        rampPending = true;
    }
}

void DryWetMixer::startAt (float mix) noexcept
{
    dryGain = previousDryGain = std::sqrt (1.0f - mix);
    wetGain = previousWetGain = std::sqrt (mix);
    rampPending = false;
}

void DryWetMixer::apply (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto dryChannels = std::min (buffer.getNumChannels(), dry.getNumChannels());
    jassert (numSamples <= dry.getNumSamples());

    if (rampPending)
    {
        buffer.applyGainRamp (0, numSamples, previousWetGain, wetGain);
        for (int c = dryChannels; --c >= 0;)
            buffer.addFromWithRamp (c, 0, dry.getReadPointer (c), numSamples, previousDryGain, dryGain);
        rampPending = false;
        return;
    }

    buffer.applyGain (wetGain);
    // A cleared dry copy holds only zeros, so adding it would change nothing.
    if (! dry.hasBeenCleared())
        for (int c = 0; c < dryChannels; ++c)
            buffer.addFrom (c, 0, dry, c, 0, numSamples, dryGain);
}
