/*
 * Tests the tone stages, the segment taper and the dry/wet mixer against plain formulas. The
 * stages covered are sample-and-hold, the bit quantiser and its rounding, the leveler's gain
 * target, the tanh drive and its ramp, the soft clipper and the fast quarter sine. The taper is a
 * raised cosine and the mixer ramps an equal-power mix. Helpers in the anonymous namespace restate
 * each law with library calls, and the fast code must stay within a tolerance of them, or match
 * exactly where ASSERT_EQ is used.
 */
#include "engine/DryWetMixer.h"
#include "engine/FastMath.h"
#include "engine/SegmentTaper.h"
#include "engine/ToneStages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The stages' laws written the plain way; the fast code must agree with them.
float plainDrive (float x, float drive) { return (1.0f / tanhf (drive)) * tanhf (drive * x); }

// Magnitudes up to 0.8 pass through. Above that, tanh squeezes the excess so the output approaches
// 1.0 while keeping the input's sign.
float plainClip (float x)
{
    const auto magnitude = std::fabs (x);
    return magnitude > 0.8f ? std::copysign (0.8f + 0.2f * tanhf (5.0f * (magnitude - 0.8f)), x) : x;
}

float plainTaperGain (int i, int length)
{
    // The 0.15 amount is split between the two ends, so each fade covers 7.5% of the segment. t
    // runs from 0 at the first sample to 1 at the last, which makes both end gains 0.
    const auto f = 0.15f * 0.5f;
    const auto t = static_cast<float> (i) / static_cast<float> (length - 1);
    if (t < f)
        return 0.5f * (1.0f - cosf (3.14159265f * t / f));
    if (t > 1.0f - f)
        return 0.5f * (1.0f - cosf (3.14159265f * (1.0f - t) / f));
    return 1.0f;
}

std::vector<float> sweep (float from, float to, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (from + (to - from) * static_cast<float> (i) / static_cast<float> (count - 1));
    return values;
}
} // namespace

TEST (ToneStages, SampleAndHoldTakesEveryNthValue)
{
    struct Case
    {
        int factor;
        std::vector<float> expected;
    };
    // The held value starts at 0 and is replaced on every factor-th call: with factor 3, the third
    // and sixth inputs are taken.
    const Case cases[] = {
        { 1, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 4, { 0, 0, 0, 4, 4, 4, 4, 8 } },
        { 3, { 0, 0, 3, 3, 3, 6, 6, 6 } },
    };
    for (const auto& [factor, expected] : cases)
    {
        int counter = 0;
        float held = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (ToneStages::sampleAndHold (static_cast<float> (i + 1), factor, counter, held), expected[i]) << factor << " " << i;
    }

    // Lowering the factor below the running count takes a new value on the next call.
    int counter = 0;
    float held = 0.0f;
    // After five calls at factor 64 the running count is 5, already above the new factor of 2.
    for (int i = 0; i < 5; ++i)
        ToneStages::sampleAndHold (1.0f, 64, counter, held);
    EXPECT_EQ (ToneStages::sampleAndHold (2.0f, 2, counter, held), 2.0f);
}

TEST (ToneStages, QuantiserRoundsToTheBitGrid)
{
    // With 2 bits there are 3 steps, so 0.5 x 3 = 1.5 rounds away from zero to 2, giving 2/3, and
    // 0.1 x 3 = 0.3 gives 0. At 24 bits the input comes back unchanged.
    const std::tuple<int, float, float> cases[] = {
        { 2, 0.5f, 2.0f / 3.0f }, { 2, 0.1f, 0.0f }, { 2, -0.5f, -2.0f / 3.0f },
        { 1, 0.49f, 0.0f },       { 1, 0.5f, 1.0f }, { 1, -0.7f, -1.0f },
        { 1, 1.7f, 2.0f }, // beyond the range: same grid, no clamp
        { 8, 0.3f, std::round (255.0f * 0.3f) / 255.0f },
        { 24, 0.123456f, 0.123456f }, // bypass
    };
    for (const auto& [bits, in, out] : cases)
        EXPECT_FLOAT_EQ (ToneStages::BitQuantiser (bits) (in), out) << bits << " " << in;

    // The fast quantiser against roundf (q y) / q, with q = powf (2, bits) - 1.
    const auto inputs = sweep (-70.0f, 70.0f, 100001);
    for (int bits = 1; bits < 24; ++bits)
    {
        const ToneStages::BitQuantiser quantise (bits);
        const auto q = powf (2.0f, static_cast<float> (bits)) - 1.0f;
        ASSERT_EQ (quantise.steps, q);
        for (const auto y : inputs)
            ASSERT_NEAR (quantise (y), std::round (q * y) / q, 1.0e-6f * std::max (1.0f, std::fabs (y))) << bits << " " << y;

        // The run version gives exactly what the one-sample version gives.
        auto run = inputs;
        // Adds huge magnitudes and inputs at and just under half a step, where the rounding
        // direction decides the result.
        run.insert (run.end(), { 1.0e9f, -3.0e38f, 0.49999997f / q, -0.5f / q });
        auto expected = run;
        for (auto& y : expected)
            y = quantise (y);
        quantise.apply (run.data(), static_cast<int> (run.size()));
        ASSERT_EQ (run, expected) << bits;
    }
}

TEST (ToneStages, RoundingMatchesRoundfExactly)
{
    // Every float in [0, 4), the region where adding one half can carry, and a spread beyond.
    for (auto bits = std::bit_cast<std::uint32_t> (0.0f); bits < std::bit_cast<std::uint32_t> (4.0f); ++bits)
    {
        const auto v = std::bit_cast<float> (bits);
        ASSERT_EQ (ToneStages::roundHalfAway (v), std::round (v)) << v;
        ASSERT_EQ (ToneStages::roundHalfAway (-v), std::round (-v)) << -v;
    }
    // From 2^23 = 8388608 upward floats have no fraction, and 8388607.5f is the largest one with a
    // half.
    std::vector<float> values { 8388607.5f, 8388608.0f, -8388609.0f, 16777215.0f, 1.0e9f, -1.0e30f };
    for (const auto v : sweep (-300000.0f, 300000.0f, 200001))
        values.push_back (v);
    for (const auto v : values)
        ASSERT_EQ (ToneStages::roundHalfAway (v), std::round (v)) << v;
}

TEST (ToneStages, LevelerTargetsAQuarterRms)
{
    // amount, segment RMS, expected target
    const std::tuple<float, float, float> cases[] = {
        { 1.0f, 0.05f, 5.0f },   { 1.0f, 0.01f, 5.0f },   { 1.0f, 4.0f, 0.1f }, { 1.0f, 0.0005f, 1.0f },
        { 0.5f, 0.125f, 1.5f },  { 0.0f, 0.05f, 1.0f },   { 1.0f, 0.25f, 1.0f },
    };
    for (const auto& [amount, rms, target] : cases)
        EXPECT_FLOAT_EQ (ToneStages::levelerTarget (amount, rms), target) << amount << " " << rms;
}

TEST (ToneStages, DriveSaturatesAndMapsOneToOne)
{
    float samples[] = { 0.1f, 1.0f, -1.0f, 0.0f };
    ToneStages::applyDrive (samples, 4, 8.0f);
    // tanh(8 x 0.1) / tanh(8) is about 0.664. Dividing by tanh(drive) keeps ±1 at ±1.
    EXPECT_NEAR (samples[0], std::tanh (0.8) / std::tanh (8.0), 1.0e-6);
    EXPECT_NEAR (samples[0], 0.664, 1.0e-3);
    EXPECT_NEAR (samples[1], 1.0f, 1.0e-6f);
    EXPECT_NEAR (samples[2], -1.0f, 1.0e-6f);
    EXPECT_EQ (samples[3], 0.0f);

    float untouched[] = { 0.123f, -0.9f, 3.0f };
    // 1.0005 is at or below the 1.001 under which the ramp test expects input to pass, and here
    // every sample comes back bit for bit.
    ToneStages::applyDrive (untouched, 3, 1.0005f);
    EXPECT_EQ (untouched[0], 0.123f);
    EXPECT_EQ (untouched[1], -0.9f);
    EXPECT_EQ (untouched[2], 3.0f);
}

TEST (ToneStages, FastDriveMatchesTanhf)
{
    const auto inputs = sweep (-70.0f, 70.0f, 40001); // up to the loudest input gain
    // 1.0011 sits just above the 1.001 threshold.
    for (const auto drive : { 1.0011f, 1.5f, 2.0f, 4.0f, 7.99f, 8.0f })
    {
        auto samples = inputs;
        ToneStages::applyDrive (samples.data(), static_cast<int> (samples.size()), drive);
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR (samples[i], plainDrive (inputs[i], drive), 1.0e-6f) << drive << " " << inputs[i];
    }
}

TEST (ToneStages, DriveRampMovesLinearlyAcrossTheRun)
{
    // from, to: up, down, across the off threshold both ways, and a standstill
    const std::pair<float, float> cases[] = {
        { 2.0f, 8.0f }, { 8.0f, 1.5f }, { 1.0f, 3.0f }, { 4.0f, 1.0f }, { 3.0f, 3.0f }
    };
    constexpr int n = 4001;
    const auto inputs = sweep (-2.0f, 2.0f, n);
    for (const auto& [from, to] : cases)
    {
        auto samples = inputs;
        ToneStages::applyDriveRamp (samples.data(), n, from, to);
        for (int i = 0; i < n; ++i)
        {
            // The drive for sample i is from + (to - from) x i / n, so the last sample stops one
            // step short of to. Wherever the drive is 1.001 or lower the sample passes unchanged,
            // as at the start of 1 -> 3.
            const auto drive = from + (to - from) * static_cast<float> (i) / static_cast<float> (n);
            const auto x = inputs[(size_t) i];
            const auto expected = drive > 1.001f ? plainDrive (x, drive) : x;
            ASSERT_NEAR (samples[(size_t) i], expected, 2.0e-6f) << from << " -> " << to << " at " << i;
        }
    }
}

TEST (ToneStages, ClipperKneeAtPointEight)
{
    // input, expected output
    const std::pair<float, float> cases[] = {
        { 1.0f, 0.8f + 0.2f * std::tanh (1.0f) }, { -1.0f, -(0.8f + 0.2f * std::tanh (1.0f)) },
        { 0.9f, 0.8924234f },                     { -2.0f, -0.9999982f },
        { 0.8f, 0.8f },                           { -0.8f, -0.8f },
        { 0.5f, 0.5f },                           { 0.0f, 0.0f },
    };
    for (const auto& [in, out] : cases)
    {
        float sample = in;
        ToneStages::applyClipper (&sample, 1);
        EXPECT_NEAR (sample, out, 1.0e-6f) << in;
    }
    EXPECT_NEAR (0.8f + 0.2f * std::tanh (1.0f), 0.9523f, 1.0e-4f);

    // Quiet runs are skipped, loud ones shaped, whatever their mix in a block.
    auto inputs = sweep (-3.0f, 3.0f, 20001);
    // Every third sample is scaled by 0.1, so quiet and loud samples alternate within one run.
    for (size_t i = 0; i < inputs.size(); i += 3)
        inputs[i] *= 0.1f;
    auto samples = inputs;
    ToneStages::applyClipper (samples.data(), static_cast<int> (samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        ASSERT_NEAR (samples[i], plainClip (inputs[i]), 1.0e-6f) << inputs[i];
        // For inputs up to ±3 the output magnitude stays at or below 1.
        ASSERT_LE (std::fabs (samples[i]), 1.0f);
    }
}

TEST (ToneStages, QuarterSineMatchesSinf)
{
    // 1.5707964f is pi/2 as a float, so the whole first quadrant is swept.
    for (const auto x : sweep (0.0f, 1.5707964f, 100001))
        ASSERT_NEAR (FastMath::quarterSine (x), sinf (x), 1.0e-6f) << x;
}

TEST (ToneStages, SegmentTaperMatchesTheRaisedCosine)
{
    for (const auto length : { 2, 3, 14, 27, 100, 480, 4801, 96000 })
    {
        std::vector<float> samples (static_cast<size_t> (length), 1.0f);
        applySegmentTaper (samples.data(), length, 0.15f);
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (samples[(size_t) i], plainTaperGain (i, length), 1.0e-6f) << i << "/" << length;
        // Dividing by length - 1 puts t = 1 on the last sample, so both ends are exactly 0, even
        // at length 2.
        EXPECT_EQ (samples.front(), 0.0f);
        EXPECT_EQ (samples.back(), 0.0f);
    }
}

TEST (DryWetMixer, EqualPowerMixRampsOverOneBlock)
{
    constexpr int n = 8;
    DryWetMixer mixer;
    // dry holds 1.0 on both channels, while each block's buffer carries the wet signal at 0.5.
    mixer.prepare (n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (mixer.dry.getWritePointer (c), 1.0f, n);

    const auto runBlock = [&] (float mix) {
        juce::AudioBuffer<float> buffer (2, n);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, n); // wet 0.5, dry 1
        mixer.setMix (mix);
        mixer.apply (buffer);
        return buffer;
    };

    // The first block after prepare starts at its mix: flat from the first sample.
    mixer.setMix (1.0f);
    // startAt(0) sets the current gains to mix 0, and runBlock then asks for 0, so the first block
    // has nothing to ramp.
    mixer.startAt (0.0f);
    const auto first = runBlock (0.0f);
    EXPECT_FLOAT_EQ (first.getSample (0, 0), 1.0f); // fully dry
    EXPECT_FLOAT_EQ (first.getSample (1, n - 1), 1.0f);

    // 0 -> 1: wet from 0 up, dry from 1 down, in steps of 1/n; then flat.
    auto ramp = runBlock (1.0f);
    for (int i = 0; i < n; ++i)
    {
        // The wet gain rises as i/n and the dry gain falls as 1 - i/n, so sample 4 of 8 is 0.5 x
        // 0.5 + 0.5 = 0.75.
        const auto w = static_cast<float> (i) / n;
        EXPECT_NEAR (ramp.getSample (0, i), 0.5f * w + (1.0f - w), 1.0e-6f) << i;
        EXPECT_NEAR (ramp.getSample (1, i), ramp.getSample (0, i), 1.0e-7f);
    }
    EXPECT_FLOAT_EQ (runBlock (1.0f).getSample (0, 5), 0.5f);

    // The third block at 0.5 is read well after the ramp from mix 1. Equal power puts both gains
    // at sqrt(0.5) ≈ 0.7071, so a sample is 0.7071 x 0.5 + 0.7071 x 1 ≈ 1.0607.
    auto half = runBlock (0.5f);
    runBlock (0.5f);
    half = runBlock (0.5f);
    EXPECT_NEAR (half.getSample (0, 2), 0.70710678f * 0.5f + 0.70710678f * 1.0f, 1.0e-6f);

    // A change within 1e-4 of the current gains is not a change.
    mixer.setMix (0.50001f);
    EXPECT_FALSE (mixer.rampPending);
}
