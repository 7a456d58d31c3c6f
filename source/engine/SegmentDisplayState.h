#pragma once

#include <array>
#include <cstdint>

// What the segment grid draws of one channel: the playing and recording windows, how far
// the recording has got, and 32 point samples of each window's last closed segment.
struct SegmentDisplayState
{
    static constexpr int numWindows = 16;
    static constexpr int thumbnailPoints = 32;

    std::int32_t playWindow = 0;
    std::int32_t writeWindow = 0;
    float writeProgress = 0.0f;
    std::array<std::array<float, thumbnailPoints>, numWindows> thumbnails {};
};
