#include "engine/TransientDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace
{
// The detector's rule one sample at a time: both envelopes follow |x|, and a channel fires
// where the fast one rises above threshold x the slow one (the slow one above 1e-6) unless
// it fired within the last holdoffLength samples.
struct PlainDetector
{
    void step (float x, const TransientDetector::Settings& settings, bool& retrigger)
    {
        const auto a = std::abs (x);
        fast = (1.0f - settings.fast) * a + settings.fast * fast;
        slow = (1.0f - settings.slow) * a + settings.slow * slow;
        const auto fires = slow > 1.0e-6f && fast > settings.threshold * slow && wait <= 0;
        retrigger = retrigger || fires;
        if (fires)
            wait = settings.holdoffLength;
        if (wait > 0)
            --wait;
    }

    float fast = 0.0f;
    float slow = 0.0f;
    int wait = 0;
};
} // namespace

TEST (TransientDetector, RunsFireWhereTheRuleFiresSampleBySample)
{
    // Bursts over a quiet bed, with silence between some, at both channel counts, through runs
    // of every length up to the largest; some marks are set before the detector runs. At the
    // low rate the holdoff is 80 samples and a burst still rises above the threshold when it
    // ends.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::array<float, 2>> input (60000);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const auto burst = (i % 4100 < 300 ? 0.9f : 0.02f) * (i % 20000 > 17000 ? 0.0f : 1.0f);
        input[i] = {burst * noise (random), (i % 3100 < 90 ? 0.8f : 0.05f) * noise (random)};
    }

    for (const auto& [sampleRate, trans, channels] :
         {std::tuple{48000.0, 0.3f, 1}, {48000.0, 0.3f, 2}, {1000.0, 0.0f, 2}})
    {
        const TransientDetector::Settings settings (sampleRate, trans);
        TransientDetector detector;
        std::array<PlainDetector, 2> plain;
        std::uniform_int_distribution<int> runLength (1, static_cast<int> (TransientDetector::maxRun));
        auto fired = 0;
        for (std::size_t start = 0; start < input.size();)
        {
            const auto length = std::min (static_cast<std::size_t> (runLength (random)), input.size() - start);
            std::array<std::array<float, TransientDetector::maxRun>, 2> run;
            std::array<std::array<bool, TransientDetector::maxRun>, 2> marks{}, expected{};
            for (std::size_t i = 0; i < length; ++i)
                for (std::size_t c = 0; c < 2; ++c)
                {
                    run[c][i] = input[start + i][c];
                    marks[c][i] = expected[c][i] = (start + i) % 977 == 0;
                }

            const float* samples[] = {run[0].data(), run[1].data()};
            bool* retrigger[] = {marks[0].data(), marks[1].data()};
            detector.process (samples, channels, static_cast<int> (length), settings, retrigger);
            for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
                for (std::size_t i = 0; i < length; ++i)
                    plain[c].step (run[c][i], settings, expected[c][i]);

            ASSERT_EQ (marks, expected) << sampleRate << " Hz, " << channels << " channels, run at " << start;
            for (std::size_t c = 0; c < 2; ++c)
                fired += static_cast<int> (
                    std::count (marks[c].begin(), marks[c].begin() + static_cast<std::ptrdiff_t> (length), true));
            start += length;
        }
        EXPECT_GT (fired, 100);
        for (std::size_t c = 0; c < static_cast<std::size_t> (channels); ++c)
        {
            EXPECT_EQ (detector.envelopes[c].fast, plain[c].fast);
            EXPECT_EQ (detector.envelopes[c].slow, plain[c].slow);
            EXPECT_EQ (detector.holdoff[c], plain[c].wait);
        }
    }
}
