/*
 * Checks how the tempo clock turns tempo, subdivision index and sample rate into a segment length,
 * which tempo a recompute uses, and how a pair of taps sets the manual tempo.
 */
#include "engine/TempoClock.h"

#include <gtest/gtest.h>

TEST (TempoClock, SegmentLengthFromTempoSubdivisionAndRate)
{
    // At 120 BPM and 48 kHz a quarter note is 24000 samples. Index 1 halves it to 12000, index 3
    // takes a third (8000), and index 8 gives 1.5 x 6000 = 9000. A tempo of zero or below, or a
    // zero rate, yields 0.
    const std::tuple<double, int, double, int> cases[] = {
        { 120.0, 1, 48000.0, 12000 }, // 1/8
        { 120.0, 3, 48000.0, 8000 },  // 1/8T
        { 120.0, 8, 48000.0, 9000 },  // 1/16.
        { 120.0, 0, 44100.0, 22050 }, // 1/4
        { 90.0, 4, 44100.0, 4900 },   // 1/16T
        { 240.0, 6, 8000.0, 125 },    // 1/64
        { 0.0, 1, 48000.0, 0 },
        { -5.0, 1, 48000.0, 0 },
        { 120.0, 1, 0.0, 0 },
        { 240.0, 6, 1.0, 1 },         // never below one sample
    };
    for (const auto& [bpm, index, rate, expected] : cases)
        EXPECT_EQ (TempoClock::segmentLength (bpm, index, rate), expected) << bpm << " " << index << " " << rate;
}

TEST (TempoClock, RecomputeUsesTheTempoInForce)
{
    TempoClock clock;
    clock.sampleRate = 48000.0;
    clock.manualBpm = 120.0;
    clock.hostBpm = 60.0;
    // With manualBpm at 120 the segment is 12000 samples. Once followHost is set, the host's 60
    // BPM doubles it to 24000.
    clock.recomputeSegment();
    EXPECT_EQ (clock.segmentSamples, 12000);
    clock.followHost = true;
    clock.recomputeSegment();
    EXPECT_EQ (clock.segmentSamples, 24000);
}

TEST (TempoClock, TapsSetTheManualTempo)
{
    // interval between taps in ms, expected tempo (0: unchanged)
    const std::pair<double, double> cases[] = { { 500.0, 120.0 }, { 200.0, 240.0 }, { 2000.0, 40.0 }, { 3000.0, 0.0 }, { 3500.0, 0.0 } };
    for (const auto& [interval, expected] : cases)
    {
        TempoClock clock;
        clock.sampleRate = 48000.0;
        clock.manualBpm = 100.0;
        EXPECT_FALSE (clock.registerTap (1000.0)); // a first tap only stores the time
        EXPECT_DOUBLE_EQ (clock.manualBpm, 100.0);
        EXPECT_EQ (clock.registerTap (1000.0 + interval), expected > 0.0) << interval;
        EXPECT_DOUBLE_EQ (clock.manualBpm, expected > 0.0 ? expected : 100.0) << interval;
        EXPECT_DOUBLE_EQ (clock.lastTapMs, 1000.0 + interval);
    }
}

TEST (TempoClock, TapWhileFollowingHostLeavesTheGridAlone)
{
    TempoClock clock;
    clock.sampleRate = 48000.0;
    clock.followHost = true;
    clock.hostBpm = 60.0;
    clock.recomputeSegment();
    clock.registerTap (1000.0);
    clock.registerTap (1500.0);
    // The taps still move manualBpm; only the segment stays on the host's tempo.
    EXPECT_DOUBLE_EQ (clock.manualBpm, 120.0);
    EXPECT_EQ (clock.segmentSamples, 24000);
}
