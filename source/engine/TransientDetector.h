#pragma once

#include "engine/RunSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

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

    // Feeds a run of up to maxRun samples of the first numChannels (1 or 2) channels, after
    // the input gain, and marks in retrigger[c] the samples on which channel c fires; other
    // entries are left as they are.
    // The envelopes, each waiting on its previous value, are the only work done sample by
    // sample, both channels' in one loop so that they overlap. Which samples rise above the
    // threshold is worked out over the run afterwards, and the holdoff then skips from one
    // firing to the next allowed sample.
    static constexpr std::size_t maxRun = 256;

    void process (const float* const* samples, int numChannels, int numSamples, const Settings& settings, bool* const* retrigger) noexcept
    {
        const auto channels = numChannels >= 2 ? std::size_t { 2 } : std::size_t { 1 };
        const auto length = static_cast<std::size_t> (numSamples);
        const auto fastIn = 1.0f - settings.fast;
        const auto slowIn = 1.0f - settings.slow;

        std::array<std::array<float, maxRun>, 2> fast;
        std::array<std::array<float, maxRun>, 2> slow;
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < length; ++i)
            {
                const auto a = std::abs (samples[c][i]);
                fast[c][i] = fastIn * a;
                slow[c][i] = slowIn * a;
            }

        auto state = envelopes;
        const auto follow = [&settings, &state, &fast, &slow] (std::size_t c, std::size_t i)
        {
            state[c].fast = fast[c][i] + settings.fast * state[c].fast;
            state[c].slow = slow[c][i] + settings.slow * state[c].slow;
            fast[c][i] = state[c].fast;
            slow[c][i] = state[c].slow;
        };
        for (std::size_t i = 0; i < length; ++i)
        {
            follow (0, i);
            if (channels == 2)
                follow (1, i);
        }
        envelopes = state;

        for (std::size_t c = 0; c < channels; ++c)
        {
            // fast / slow > threshold, without the division: slow is known to be positive here.
            std::array<bool, maxRun> above;
            for (std::size_t i = 0; i < length; ++i)
                above[i] = (slow[c][i] > 1.0e-6f) & (fast[c][i] > settings.threshold * slow[c][i]);

            // Fires at the first sample above the threshold once the holdoff has run out, and
            // waits holdoffLength samples before it can fire again.
            auto allowed = holdoff[c];
            while ((allowed = firstSet (above.data(), allowed, numSamples)) < numSamples)
            {
                retrigger[c][allowed] = true;
                allowed += std::max (1, settings.holdoffLength);
            }
            holdoff[c] = std::max (0, allowed - numSamples);
        }
    }

    std::array<Envelope, 2> envelopes {};
    std::array<int, 2> holdoff {};
};
