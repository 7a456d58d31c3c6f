#include "Lv2TestSupport.h"

#include "helpers/GridFixture.h"

// The LV2 client passes no bar start: the plug-in finds it from the bar number and the time
// signature, and lands on the same samples as the VST3.
TEST (Lv2GridLock, BoundariesLandWhereTheTimelinePutsThem)
{
    for (const auto& [what, blockSize, timeline] : gridFixture::timelineCases)
    {
        const auto plugin = loadLv2 (timeline.sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        gridFixture::Player player (*plugin, timeline.sampleRate, blockSize);
        EXPECT_EQ (player.play (timeline), gridFixture::expectedBoundaries (timeline)) << what;
    }
}

TEST (Lv2GridLock, LoopsKeepEveryBoundaryOnTheGrid)
{
    const gridReference::Timeline loops{
        48000, 3, {{120, 43000, true, 6}, {120, 48000, true, 4}, {120, 30000, true, {41, 10}}}};
    const auto plugin = loadLv2 (48000, 512);
    ASSERT_NE (plugin, nullptr);
    gridFixture::Player player (*plugin, 48000, 512);
    EXPECT_EQ (player.play (loops), gridFixture::expectedBoundaries (loops));
}
