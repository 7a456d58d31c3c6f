#pragma once

#include <array>
#include <atomic>

// Tempo and stutter grid. The listener and the tap control write the manual tempo and
// the subdivision from other threads, so every field they share with the audio thread
// is a whole-value atomic; the grid counter belongs to the audio thread alone.
class TempoClock
{
public:
    static constexpr std::array<double, 9> beats { 1.0, 0.5, 0.25, 1.0 / 3.0, 1.0 / 6.0, 0.125, 0.0625, 0.75, 0.375 };

    // Grid step in samples for a tempo, a subdivision index and a sample rate; 0 means no grid.
    static int segmentLength (double bpm, int subdivisionIndex, double sampleRate) noexcept;

    void recomputeSegment() noexcept;

    // Registers a tap at nowMs on the high-resolution millisecond counter. Returns true
    // when the interval to the previous tap set a new manual tempo.
    bool registerTap (double nowMs) noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> manualBpm { 120.0 };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> followHost { false };
    std::atomic<int> subdivisionIndex { 1 };
    std::atomic<int> segmentSamples { 0 };
    int gridCounter = 0;
    std::atomic<double> lastTapMs { 0.0 };
};
