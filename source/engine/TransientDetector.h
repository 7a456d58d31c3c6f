#pragma once

#include <cmath>

// Per-channel onset detector: fires when a 1 ms envelope rises above a multiple of a
// 150 ms envelope, then stays quiet for 80 ms.
class TransientDetector
{
public:
    struct Envelope
    {
        float fast = 0.0f;
        float slow = 0.0f;
    };

    // Coefficients for one block, worked out once from the sample rate and "Trans".
    struct Settings
    {
        Settings (double sampleRate, float trans) noexcept
            : fast (std::exp (-1.0f / static_cast<float> (sampleRate * 0.001))),
              slow (std::exp (-1.0f / static_cast<float> (sampleRate * 0.15))),
              holdoffLength (static_cast<int> (sampleRate * 0.08)),
              threshold (3.0f * trans + 1.5f)
        {
        }

        float fast;
        float slow;
        int holdoffLength;
        float threshold;
    };

    void reset() noexcept { *this = {}; }

    // Feeds one sample of a channel (after the input gain); true when it should retrigger.
    bool process (int channel, float x, const Settings& settings) noexcept
    {
        auto& envelope = envelopes[channel];
        const auto a = std::abs (x);
        envelope.fast = (1.0f - settings.fast) * a + settings.fast * envelope.fast;
        envelope.slow = (1.0f - settings.slow) * a + settings.slow * envelope.slow;

        // fast / slow > threshold, without the division: slow is known to be positive here.
        const auto fires = envelope.slow > 1.0e-6f && envelope.fast > settings.threshold * envelope.slow
                           && holdoff[channel] <= 0;
        if (fires)
            holdoff[channel] = settings.holdoffLength;
        if (holdoff[channel] > 0)
            --holdoff[channel];
        return fires;
    }

    Envelope envelopes[2];
    int holdoff[2] {};
};
