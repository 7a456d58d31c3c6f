#include "engine/ChopperChannel.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace
{
constexpr double testRate = 48000.0;

std::vector<float> sine (double frequency, int length, double amplitude = 0.8, double phase = 0.1)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / testRate + phase));
    return samples;
}

struct Channel : ChopperChannel
{
    Channel()
    {
        prepare (testRate);
        seed (1);
    }

    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> output;
        for (const auto x : input)
            output.push_back (process (x));
        return output;
    }

    std::vector<float> runConstant (float x, int length) { return run (std::vector<float> (static_cast<size_t> (length), x)); }

    // Calls back after every sample with its index and output.
    template <typename Check>
    void runChecked (const std::vector<float>& input, Check&& check)
    {
        for (size_t i = 0; i < input.size(); ++i)
            check (static_cast<int> (i), process (input[i]));
    }

    void fillWindow (int window, int length, float (*shape) (int))
    {
        for (int i = 0; i < length; ++i)
            windows[static_cast<size_t> (window * capacity + i)] = shape (i);
        windowLength[static_cast<size_t> (window)] = length;
    }
};

// A switch has just started in this sample, and of which kind: a natural one keeps the fade-in.
bool switchedNow (const ChopperChannel& c) { return c.samplesSinceSwitch == 0 && c.nextWindow >= 0; }
bool glitchedNow (const ChopperChannel& c) { return switchedNow (c) && c.fadeInCount == 0; }
} // namespace

TEST (ChopperChannel, SegmentsOfASineAreItsCyclesAndCrossfadeOverAQuarter)
{
    Channel channel;
    std::set<int> crossfades;
    channel.runChecked (sine (100.0, 48000), [&] (int i, float) {
        if (i > 9600 && switchedNow (channel))
            crossfades.insert (channel.crossfadeLength);
    });

    for (int w = 0; w < 16; ++w)
        EXPECT_EQ (channel.windowLength[(size_t) w], 480) << w;
    EXPECT_EQ (crossfades, std::set<int> { 120 }); // min (128, 480 / 4)

    // The thumbnails are 32 point samples of the tapered segment.
    const auto display = channel.getDisplayState();
    const auto closed = (channel.writeWindow + 15) % 16;
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (display.thumbnails[(size_t) closed][(size_t) k], channel.windowData (closed)[k * 480 / 32]);
    EXPECT_EQ (display.thumbnails[(size_t) closed][0], 0.0f);
    EXPECT_EQ (display.writeWindow, channel.writeWindow);
    EXPECT_FLOAT_EQ (display.writeProgress, static_cast<float> (channel.writeLength) / 480.0f);
}

TEST (ChopperChannel, NoSegmentClosesWithoutACrossing)
{
    struct Case
    {
        const char* what;
        std::vector<float> input;
        float dcOffset;
    };
    auto aboveMinusHalf = sine (100.0, 20000, 0.45);
    const Case cases[] = {
        { "DC", std::vector<float> (100000, 0.3f), 0.0f },
        { "biased past a signal that stays above -0.5", aboveMinusHalf, 0.5f },
    };
    for (const auto& [what, input, dcOffset] : cases)
    {
        Channel channel;
        channel.dcOffset = dcOffset;
        channel.run (input);
        EXPECT_EQ (channel.writeWindow, 0) << what;
        EXPECT_EQ (channel.windowLength[0], 4800) << what; // still the 100 ms of prepare
    }

    // A full window stops at two seconds, its last 4100 samples fading out.
    Channel channel;
    channel.runConstant (0.5f, channel.capacity + 10);
    EXPECT_EQ (channel.writeLength, channel.capacity);
    const auto* window = channel.windowData (0);
    EXPECT_EQ (window[channel.capacity - 4101], 0.5f);
    EXPECT_FLOAT_EQ (window[channel.capacity - 4100], 0.5f);
    EXPECT_NEAR (window[channel.capacity - 1], 0.5f / 4100.0f, 1.0e-7f);
}

TEST (ChopperChannel, ReadWindowMatchesTheModuloFormula)
{
    Channel channel;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (int i = 0; i < 600; ++i)
        channel.windows[(size_t) (5 * channel.capacity + i)] = value (random);

    const auto plain = [&] (float position, int length) {
        auto a = fmodf (position, static_cast<float> (length));
        if (a < 0.0f)
        {
            a += static_cast<float> (length);
            if (a < 0.0f)
                a = 0.0f;
        }
        const auto c = std::min (static_cast<float> (length - 1), a);
        const auto i = static_cast<int> (c);
        const auto j = std::min (i + 1, length - 1);
        const auto* s = channel.windowData (5);
        return s[i] + (s[j] - s[i]) * (c - static_cast<float> (i));
    };

    for (const auto length : { 1, 2, 7, 480 })
    {
        channel.windowLength[5] = length;
        const auto l = static_cast<float> (length);
        std::vector<float> positions { -3.0f * l, -l, -l + 0.25f, -1.0e-9f, -0.0f, 0.0f, l - 0.5f, l, 2.0f * l, 2.0f * l + 0.5f, 7.3f * l };
        for (int k = -4000; k <= 4000; ++k)
            positions.push_back (static_cast<float> (k) * 0.37f * l / 1000.0f);
        for (const auto position : positions)
            ASSERT_EQ (channel.readWindow (5, position), plain (position, length)) << position << " in " << length;
    }
}

TEST (ChopperChannel, CrossfadeIsEqualPowerAndTheOutgoingVoiceHoldsStill)
{
    Channel channel;
    channel.fillWindow (3, 1000, [] (int i) { return static_cast<float> (i) / 1000.0f; });
    channel.fillWindow (7, 1000, [] (int i) { return 1.0f - static_cast<float> (i) / 1000.0f; });
    channel.playWindow = 3;
    channel.playPosition = 500.0f;
    channel.writeWindow = 8; // the newest closed segment is then window 7
    channel.fadeInCount = 64;
    channel.switchSegment (false, ChopperChannel::SwitchKind::natural);
    ASSERT_EQ (channel.nextWindow, 7);
    ASSERT_EQ (channel.crossfadeLength, 128);

    const auto output = channel.runConstant (0.5f, 140);
    for (int k = 0; k < 128; ++k)
    {
        const auto theta = static_cast<double> (k) / 128.0 * juce::MathConstants<double>::halfPi;
        EXPECT_NEAR (output[(size_t) k], 0.5 * std::cos (theta) + (1.0 - k / 1000.0) * std::sin (theta), 1.0e-6) << k;
    }
    // The incoming voice's position carries over; the hand-over sample advances it once more.
    EXPECT_EQ (channel.playWindow, 7);
    EXPECT_NEAR (output[130], 1.0f - 131.0f / 1000.0f, 1.0e-6f);
}

TEST (ChopperChannel, CrossfadesDoNotClick)
{
    // Natural ends fall on the tapered ends of segments, so the crossfades are smooth: no
    // step in the output larger than a small multiple of the signal's own steepest step.
    struct Case
    {
        const char* what;
        float rate;
        float reverseProb;
        bool zcReverse;
    };
    const Case cases[] = {
        { "rate 1", 1.0f, 0.0f, false },      { "rate 1.5", 1.5f, 0.0f, false }, { "rate 0.5", 0.5f, 0.0f, false },
        { "reverse", 1.0f, 1.0f, false },     { "some reverse", 1.3f, 0.5f, false }, { "ping-pong", 1.0f, 0.0f, true },
    };
    const auto input = sine (97.0, 96000);
    auto ownStep = 0.0f;
    for (size_t i = 1; i < input.size(); ++i)
        ownStep = std::max (ownStep, std::abs (input[i] - input[i - 1]));

    for (const auto& [what, rate, reverseProb, zcReverse] : cases)
    {
        Channel channel;
        channel.rate = rate;
        channel.reverseProb = reverseProb;
        channel.zcReverse = zcReverse;
        const auto output = channel.run (input);
        auto largest = 0.0f;
        for (size_t i = 9600; i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
        EXPECT_LT (largest, 2.0f * rate * ownStep + 1.0e-4f) << what;
        EXPECT_GT (largest, 0.2f * ownStep) << what; // it does play
    }
}

TEST (ChopperChannel, RateSetsTheReadSpeed)
{
    // Rate 0: the read position never moves, so no end is reached and, while the window's
    // first sample stays as recorded, the output is constant once faded in.
    Channel still;
    still.rate = 0.0f;
    const auto held = still.runConstant (0.3f, 30000);
    EXPECT_EQ (still.nextWindow, -1);
    EXPECT_EQ (still.playPosition, 0.0f);
    for (size_t i = 64; i < held.size(); ++i)
        ASSERT_EQ (held[i], 0.3f) << i;
    still.run (sine (100.0, 30000));
    EXPECT_EQ (still.nextWindow, -1);
    EXPECT_EQ (still.playPosition, 0.0f);

    // Rate 2: a 100-sample segment ends on the 50th sample, when the position reaches 100.
    Channel fast;
    fast.rate = 2.0f;
    fast.windowLength[0] = 100;
    fast.runChecked (std::vector<float> (60, 0.3f), [&] (int i, float) {
        EXPECT_EQ (switchedNow (fast), i == 49) << i;
        if (i == 49)
        {
            EXPECT_EQ (fast.playPosition, 100.0f);
            EXPECT_EQ (fast.nextWindow, 15);
            EXPECT_EQ (fast.crossfadeLength, 25); // a quarter of the shorter segment
        }
    });
}

TEST (ChopperChannel, PingPongAtTheEnds)
{
    Channel channel;
    channel.zcReverse = true;
    channel.windowLength[0] = 50;
    std::vector<float> positions;
    channel.runChecked (std::vector<float> (400, 0.3f), [&] (int, float) {
        EXPECT_EQ (channel.nextWindow, -1);
        positions.push_back (channel.playPosition);
    });
    // Forward 1..49, turn at the end to 49, back down to 0, turn to 0, forward again...
    EXPECT_EQ (positions[48], 49.0f);
    EXPECT_EQ (positions[49], 49.0f);
    EXPECT_EQ (positions[50], 48.0f);
    EXPECT_EQ (positions[98], 0.0f);
    EXPECT_EQ (positions[99], 0.0f);
    EXPECT_EQ (positions[100], 1.0f);
}

TEST (ChopperChannel, ReverseProbabilityOneStartsEverySegmentAtItsEnd)
{
    Channel channel;
    channel.reverseProb = 1.0f;
    channel.glitchProb = 1.0f;
    int switches = 0;
    channel.runChecked (sine (100.0, 96000), [&] (int, float) {
        if (switchedNow (channel))
        {
            ++switches;
            EXPECT_TRUE (channel.nextReverse);
            EXPECT_EQ (channel.nextPosition + channel.rate * static_cast<float> (channel.crossfadePosition),
                       static_cast<float> (channel.windowLength[(size_t) channel.nextWindow] - 1));
        }
    });
    EXPECT_GT (switches, 100);
}

TEST (ChopperChannel, FreezeLoopsTheNewestSegment)
{
    Channel channel;
    channel.run (sine (100.0, 24000));
    channel.recordEnabled = false;
    channel.glitchProb = 1.0f;
    const auto frozenWindow = channel.writeWindow;
    const auto newest = (frozenWindow + 15) % 16;
    int switches = 0;
    channel.runChecked (sine (100.0, 48000), [&] (int, float) {
        if (switchedNow (channel))
        {
            ++switches;
            EXPECT_EQ (channel.nextWindow, newest);
        }
    });
    EXPECT_GT (switches, 50);
    EXPECT_EQ (channel.writeWindow, frozenWindow);
    EXPECT_GT (channel.writeLength, 48000);

    // Thawed, the next crossing closes one segment holding everything written since.
    channel.recordEnabled = true;
    channel.run (sine (100.0, 500, 0.8, 0.0));
    EXPECT_GT (channel.windowLength[(size_t) frozenWindow], 48000);
}

TEST (ChopperChannel, SingleWindowRecordsAndPlaysWindowZero)
{
    Channel channel;
    channel.numWindows = 1;
    channel.chaos = 1.0f;
    channel.glitchProb = 1.0f;
    int switches = 0;
    channel.runChecked (sine (100.0, 48000), [&] (int, float) {
        EXPECT_EQ (channel.writeWindow, 0);
        if (switchedNow (channel))
        {
            ++switches;
            EXPECT_EQ (channel.nextWindow, 0);
        }
    });
    EXPECT_GT (switches, 50);
    EXPECT_EQ (channel.windowLength[0], 480);
}

TEST (ChopperChannel, ChaosPicksOnlyWindowsLongerThanOneSample)
{
    Channel channel;
    channel.windowLength.fill (1);
    channel.windowLength[3] = 480;
    channel.windowLength[9] = 2;
    channel.chaos = 1.0f;
    std::set<int> picked;
    for (int i = 0; i < 2000; ++i)
    {
        channel.switchSegment (true, ChopperChannel::SwitchKind::glitch);
        picked.insert (channel.nextWindow);
    }
    // Eight draws among 16 windows with two usable ones miss now and then: the play window stays.
    EXPECT_EQ (picked, (std::set<int> { 0, 3, 9 }));

    channel.windowLength.fill (1);
    channel.playWindow = 6;
    channel.switchSegment (true, ChopperChannel::SwitchKind::glitch);
    EXPECT_EQ (channel.nextWindow, 6);

    // With one window in use chaos draws nothing: the generator's stream is untouched.
    Channel single;
    single.numWindows = 1;
    single.chaos = 1.0f;
    single.seed (11);
    single.switchSegment (true, ChopperChannel::SwitchKind::glitch);
    RandomSource reference;
    reference.seed (11);
    EXPECT_EQ (single.rng.uniform(), reference.uniform());
}

TEST (ChopperChannel, RetriggerGapIsHonouredOrTheRequestDropped)
{
    struct Case
    {
        int samplesSinceSwitch;
        bool honoured;
    };
    for (const auto& [since, honoured] : { Case { 100, false }, Case { 254, false }, Case { 255, true }, Case { 300, true } })
    {
        Channel channel;
        channel.rate = 0.0f;
        channel.runConstant (0.3f, since);
        ASSERT_EQ (channel.samplesSinceSwitch, since);
        channel.retriggerPending = true;
        const auto y = channel.process (0.3f); // the switch happens after this sample's read
        EXPECT_FALSE (channel.retriggerPending);
        EXPECT_EQ (switchedNow (channel), honoured) << since;
        if (honoured)
        {
            EXPECT_EQ (channel.crossfadeLength, 64);
            EXPECT_EQ (channel.fadeInCount, 0);
            EXPECT_EQ (channel.process (0.3f), 0.0f); // the fade-in starts again from silence
        }
        else
        {
            EXPECT_EQ (channel.samplesSinceSwitch, since + 1);
            EXPECT_EQ (channel.process (0.3f), y);
        }
    }
}

TEST (ChopperChannel, GlitchesOnlyThroughAnOpenQuantiseGate)
{
    // quantAmount, gate, glitches expected
    const std::tuple<float, bool, bool> cases[] = {
        { 0.5f, false, false }, { 0.5f, true, true }, { 0.005f, false, true }, { 0.0f, false, true },
    };
    for (const auto& [quant, gate, expected] : cases)
    {
        Channel channel;
        channel.rate = 0.0f;
        channel.glitchProb = 1.0f;
        channel.quantAmount = quant;
        int glitches = 0;
        const auto input = sine (100.0, 60000);
        for (const auto x : input)
        {
            channel.quantGateOpen = gate;
            channel.process (x);
            glitches += glitchedNow (channel) ? 1 : 0;
        }
        EXPECT_EQ (glitches > 0, expected) << quant << " " << gate;
    }
}

TEST (ChopperChannel, SilencePausesPlayback)
{
    Channel channel;
    channel.glitchProb = 1.0f;
    channel.run (sine (100.0, 9000));
    channel.run (std::vector<float> (2001, 0.0f)); // the first zero follows a sine sample
    EXPECT_FALSE (channel.isSilent);
    const auto before = std::make_tuple (channel.playPosition, channel.playWindow, channel.nextPosition,
                                         channel.crossfadePosition, channel.samplesSinceSwitch, channel.fadeInCount);

    const auto silent = channel.runConstant (0.0f, 20000);
    EXPECT_TRUE (channel.isSilent);
    for (const auto y : silent)
        ASSERT_EQ (y, 0.0f);
    EXPECT_EQ (before, std::make_tuple (channel.playPosition, channel.playWindow, channel.nextPosition,
                                        channel.crossfadePosition, channel.samplesSinceSwitch, channel.fadeInCount));

    channel.process (0.5f);
    EXPECT_FALSE (channel.isSilent);
    EXPECT_TRUE (channel.samplesSinceSwitch == std::get<4> (before) + 1 || switchedNow (channel));
}

TEST (ChopperChannel, PrepareKeepsAudioButResetsLengthsAndPositions)
{
    Channel channel;
    channel.run (sine (100.0, 20000));
    const auto kept = channel.windowData (2)[100];
    ASSERT_NE (kept, 0.0f);
    channel.glitchProb = 0.7f;

    channel.prepare (testRate);
    EXPECT_EQ (channel.windowData (2)[100], kept);
    EXPECT_EQ (channel.windowLength[2], 4800);
    EXPECT_EQ (channel.writeWindow, 0);
    EXPECT_EQ (channel.glitchProb, 0.7f);
    EXPECT_EQ (channel.getDisplayState().thumbnails[2][5], 0.0f);

    channel.prepare (44100.0);
    EXPECT_EQ (channel.capacity, 88200);
    EXPECT_EQ (channel.windowData (2)[100], 0.0f);
    EXPECT_EQ (channel.windowLength[2], 4410);
}

TEST (ChopperChannel, AnalysisTakesThePointSamplesAndTheRms)
{
    Channel channel;
    channel.fillWindow (4, 1000, [] (int) { return 0.5f; });
    channel.analyseWindow (4);
    EXPECT_FLOAT_EQ (channel.windowRms[4], 0.5f);

    channel.fillWindow (4, 64, [] (int i) { return static_cast<float> (i); });
    channel.analyseWindow (4);
    const auto display = channel.getDisplayState();
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (display.thumbnails[4][(size_t) k], static_cast<float> (2 * k));
}

TEST (RandomSource, DrawsFromTheStandardMersenneTwister)
{
    RandomSource source;
    source.seed (42);
    std::mt19937 reference (42);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (source.uniform(), static_cast<float> (reference() >> 8) / 16777216.0f);
        ASSERT_EQ (source.uniformInt (16), static_cast<std::uint32_t> ((static_cast<std::uint64_t> (reference()) * 16) >> 32));
    }

    std::vector<int> counts (7);
    for (int i = 0; i < 70000; ++i)
        ++counts[source.uniformInt (7)];
    for (const auto count : counts)
        EXPECT_NEAR (count, 10000, 500);

    // Without an explicit seed every generator starts from the system's entropy.
    RandomSource a, b;
    EXPECT_NE (std::make_tuple (a.uniform(), a.uniform()), std::make_tuple (b.uniform(), b.uniform()));
}

TEST (ChopperChannel, BlockProcessingEqualsSampleBySample)
{
    // The block path takes a shortcut through uneventful samples; whatever the settings it
    // must produce exactly what the one-sample path produces, and leave the same state.
    // Between them the cases take the shortcut through every way in and out of it (noted
    // beside each), together with the retriggers and silent gaps of the input below.
    struct Case
    {
        const char* what;
        void (*configure) (ChopperChannel&);
    };
    const Case cases[] = {
        // Forward ends, completed crossfades, crossings that close segments, a settled leveler.
        { "defaults", [] (ChopperChannel&) {} },
        // Sample-and-hold, glitches through an open gate and held back by a closed one.
        { "everything", [] (ChopperChannel& c) {
              c.rate = 1.5f;
              c.chaos = 0.5f;
              c.glitchProb = 1.0f;
              c.reverseProb = 0.5f;
              c.bitDepth = 8;
              c.srFactor = 4;
              c.levelerAmount = 1.0f;
              c.quantAmount = 0.5f;
          } },
        // Reverse ends and the fade-in at a slow rate.
        { "slow and reversed", [] (ChopperChannel& c) {
              c.rate = 0.37f;
              c.reverseProb = 1.0f;
              c.dcOffset = 0.2f;
          } },
        // Ends in both directions a few samples apart: runs that stop at their first sample.
        { "fast ping-pong", [] (ChopperChannel& c) {
              c.rate = 9.5f;
              c.zcReverse = true;
              c.bitDepth = 1;
          } },
        // Crossings that close nothing, a full window and its end fade, crossfades that read the
        // window being written, glitches with the gate ignored.
        { "frozen single window", [] (ChopperChannel& c) {
              c.recordEnabled = false;
              c.numWindows = 1;
              c.glitchProb = 0.3f;
              c.srFactor = 64;
          } },
        // Frozen with every input sample taken: crossings close nothing while the recording
        // runs into the window's end fade and stops at its end.
        { "frozen", [] (ChopperChannel& c) {
              c.recordEnabled = false;
              c.glitchProb = 0.2f;
          } },
        // A still read position with a gliding leveler, glitches due at every chance.
        { "still", [] (ChopperChannel& c) {
              c.rate = 0.0f;
              c.levelerAmount = 0.4f;
              c.glitchProb = 1.0f;
          } },
    };

    // Music-like input with silent gaps longer than 2000 samples and loud bursts.
    std::vector<float> input (200000);
    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto gap = (i / 20000) % 3 == 2 && i % 20000 < 6000;
        input[i] = gap ? 0.0f : static_cast<float> (0.6 * std::sin (i * 0.013) + 0.3 * std::sin (i * 0.0411)) + noise (random);
    }

    for (const auto& [what, configure] : cases)
    {
        Channel single, block;
        for (auto* channel : { &single, &block })
        {
            configure (*channel);
            channel->seed (4);
        }

        std::vector<float> expected, actual;
        std::uniform_int_distribution<int> runLength (1, 300);
        for (size_t start = 0; start < input.size();)
        {
            const auto length = std::min (static_cast<size_t> (runLength (random)), input.size() - start);
            bool retrigger[300], gate[300];
            for (size_t i = 0; i < length; ++i)
            {
                retrigger[i] = (start + i) % 7001 == 0 || (start + i) % 5003 == 100;
                gate[i] = (start + i) % 3000 < 400;
            }
            std::vector<float> run (input.begin() + static_cast<std::ptrdiff_t> (start), input.begin() + static_cast<std::ptrdiff_t> (start + length));
            block.process (run.data(), static_cast<int> (length), retrigger, gate);
            actual.insert (actual.end(), run.begin(), run.end());

            for (size_t i = 0; i < length; ++i)
            {
                single.retriggerPending = single.retriggerPending || retrigger[i];
                single.quantGateOpen = gate[i];
                expected.push_back (single.process (input[start + i]));
            }
            start += length;
        }

        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << what << " at " << i;
        EXPECT_EQ (block.windows, single.windows) << what;
        EXPECT_EQ (std::make_tuple (block.playPosition, block.playWindow, block.writeWindow, block.writeLength, block.samplesSinceSwitch,
                                    block.fadeInCount, block.levelerGain, block.levelerTarget, block.isSilent, block.silentCount),
                   std::make_tuple (single.playPosition, single.playWindow, single.writeWindow, single.writeLength, single.samplesSinceSwitch,
                                    single.fadeInCount, single.levelerGain, single.levelerTarget, single.isSilent, single.silentCount))
            << what;
        EXPECT_EQ (block.rng.uniform(), single.rng.uniform()) << what;
    }
}
