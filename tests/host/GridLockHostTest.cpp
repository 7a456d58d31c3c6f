/*
 * Checks through the built VST3 that grid boundaries fall on the samples the reference timeline
 * predicts. It covers the fixture's block sizes, loops and tempo changes, a stopped transport, and
 * Grid Lock switched off. Each test loads a fresh instance at the timeline's rate and block size,
 * drives it with a gridFixture Player and compares the sample positions it reports against an
 * expected list.
 */
#include "HostTestSupport.h"

#include "helpers/GridFixture.h"

using gridReference::Fraction;
using gridReference::Timeline;

namespace
{
// Widens the integer rate for loadBuiltPlugin, which records a test failure with the host's error
// text when loading fails.
std::unique_ptr<juce::AudioPluginInstance> plugin (int sampleRate, int blockSize)
{
    return loadBuiltPlugin (static_cast<double> (sampleRate), blockSize);
}
} // namespace

TEST (GridLockHost, BoundariesLandWhereTheTimelinePutsThem)
{
    for (const auto& [what, blockSize, timeline] : gridFixture::timelineCases)
    {
        const auto instance = plugin (timeline.sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        gridFixture::Player player (*instance, timeline.sampleRate, blockSize);
        EXPECT_EQ (player.play (timeline), gridFixture::expectedBoundaries (timeline)) << what;
    }
}

TEST (GridLockHost, LoopsAndTempoChangesKeepEveryBoundaryOnTheGrid)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples. The host splits the block at the loop.
    const Timeline loops{
        48000, 2, {{120, 43000, true, 6}, {120, 48000, true, 4}, {120, 40800, true, 6}, {120, 30000, true, {41, 10}}}};
    const Timeline tempoChanges{44100, 3, {{120, 44100, true, 2}, {150, 44100, false}, {97, 60000, false}}};

    // Both timelines use a 512-sample block, and each gets its own fresh instance at its own rate.
    for (const auto* timeline : {&loops, &tempoChanges})
    {
        const auto instance = plugin (timeline->sampleRate, 512);
        ASSERT_NE (instance, nullptr);
        gridFixture::Player player (*instance, timeline->sampleRate, 512);
        EXPECT_EQ (player.play (*timeline), gridFixture::expectedBoundaries (*timeline));
    }
}

TEST (GridLockHost, StoppedTheGridRunsOnFromItsLastBoundary)
{
    const auto instance = plugin (48000, 500);
    ASSERT_NE (instance, nullptr);
    gridFixture::Player player (*instance, 48000, 500);

    // Locked from 1.1 quarter notes: 1/8 boundaries at 1.5, 2.0 and 2.5, then stopped at 2.6.
    const Timeline playing{48000, 1, {{120, 36000, true, {11, 10}}}};
    // At 24000 samples a quarter note, 1.5, 2.0 and 2.5 lie 0.4, 0.9 and 1.4 quarters past 1.1,
    // which is 9600, 21600 and 33600 samples. This is an ASSERT so the stopped check runs only
    // from a correct start.
    ASSERT_EQ (player.play (playing), (std::vector<int>{9600, 21600, 33600}));

    // 12000 samples a step from the last one, wherever the transport stands.
    EXPECT_EQ (player.playStopped (40000), (std::vector<int>{9600, 21600, 33600}));
}

TEST (GridLockHost, OffTheGridCountsFromWhenSyncCameOn)
{
    const auto instance = plugin (48000, 512);
    ASSERT_NE (instance, nullptr);
    gridFixture::Player player (*instance, 48000, 512);
    gridFixture::parameterNamed (*instance, "Grid Lock").setValueNotifyingHost (0.0f);

    // The expected boundaries are 6000 samples apart, a quarter of the 24000-sample quarter note
    // at 120 BPM and 48 kHz.
    const Timeline timeline{48000, 2, {{120, 30000, true, {11, 10}}}};
    EXPECT_EQ (player.play (timeline), (std::vector<int>{5999, 11999, 17999, 23999}));
}
