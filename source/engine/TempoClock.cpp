/*
 * Turns a tempo and subdivision into a grid step in samples, and sets the manual tempo from the
 * interval between two taps.
 */
#include "engine/TempoClock.h"

#include <algorithm>

int TempoClock::segmentLength (double bpm, int subdivisionIndex, double sampleRate) noexcept
{
    if (bpm <= 0.0 || sampleRate <= 0.0)
        return 0;

    const auto index = std::clamp (subdivisionIndex, 0, static_cast<int> (beats.size()) - 1);
    // Seconds per beat times beats times rate, truncated; e.g. 120 BPM, index 1 (0.5 beats), 48
    // kHz gives 12000.
    const auto samples = static_cast<int> ((1.0 / (bpm / 60.0)) * beats[static_cast<size_t> (index)] * sampleRate);
    return std::max (1, samples);
}

void TempoClock::recomputeSegment() noexcept
{
    const auto bpm = followHost.load() ? hostBpm.load() : manualBpm.load();
    segmentSamples = segmentLength (bpm, subdivisionIndex.load(), sampleRate.load());
}

bool TempoClock::registerTap (double nowMs) noexcept
{
    // Stored even when rejected below, so the next tap measures from this one.
    const auto previous = lastTapMs.exchange (nowMs);
    if (previous <= 0.0)
        return false;

    const auto interval = nowMs - previous;
    if (interval >= 3000.0)
        return false;

    // A 500 ms interval gives 120 BPM.
    manualBpm = std::clamp (60000.0 / interval, 40.0, 240.0);
    if (! followHost)
        recomputeSegment();
    return true;
}
