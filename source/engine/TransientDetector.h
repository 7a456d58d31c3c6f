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

    // Feeds a run of one channel's samples (after the input gain) and marks in retrigger
    // the samples on which it fires; other entries are left as they are.
    void process (int channel, const float* samples, int numSamples, const Settings& settings, bool* retrigger) noexcept
    {
        // The envelopes and the hold-off stay in registers for the run.
        auto [fast, slow] = envelopes[channel];
        auto wait = holdoff[channel];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = std::abs (samples[i]);
            fast = (1.0f - settings.fast) * a + settings.fast * fast;
            slow = (1.0f - settings.slow) * a + settings.slow * slow;

            // fast / slow > threshold, without the division: slow is known to be positive here.
            // Worked out without branches: near the threshold they would be mispredicted.
            const auto fires = (slow > 1.0e-6f) & (fast > settings.threshold * slow) & (wait <= 0);
            retrigger[i] = retrigger[i] | fires;
            wait = fires ? settings.holdoffLength : wait;
            wait -= static_cast<int> (wait > 0);
        }
        envelopes[channel] = { fast, slow };
        holdoff[channel] = wait;
    }

    Envelope envelopes[2];
    int holdoff[2] {};
};
