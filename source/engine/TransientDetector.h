#pragma once

#include <array>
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

    // Feeds a run of samples of the first numChannels (1 or 2) channels, after the input
    // gain, and marks in retrigger[c] the samples on which channel c fires; other entries
    // are left as they are. Both channels go through one loop so that their envelope
    // recurrences, each waiting on its previous value, overlap.
    void process (const float* const* samples, int numChannels, int numSamples, const Settings& settings, bool* const* retrigger) noexcept
    {
        auto state = envelopes;
        auto waits = holdoff;
        if (numChannels >= 2)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                step (samples[0][i], settings, state[0], waits[0], retrigger[0][i]);
                step (samples[1][i], settings, state[1], waits[1], retrigger[1][i]);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                step (samples[0][i], settings, state[0], waits[0], retrigger[0][i]);
        }
        envelopes = state;
        holdoff = waits;
    }

    std::array<Envelope, 2> envelopes {};
    std::array<int, 2> holdoff {};

private:
    static void step (float x, const Settings& settings, Envelope& envelope, int& wait, bool& retrigger) noexcept
    {
        const auto a = std::abs (x);
        envelope.fast = (1.0f - settings.fast) * a + settings.fast * envelope.fast;
        envelope.slow = (1.0f - settings.slow) * a + settings.slow * envelope.slow;

        // fast / slow > threshold, without the division: slow is known to be positive here.
        // Worked out without branches: near the threshold they would be mispredicted.
        const auto fires = (envelope.slow > 1.0e-6f) & (envelope.fast > settings.threshold * envelope.slow) & (wait <= 0);
        retrigger = retrigger | fires;
        wait = fires ? settings.holdoffLength : wait;
        wait -= static_cast<int> (wait > 0);
    }
};
