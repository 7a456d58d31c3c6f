#include "engine/TimelineGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// A grid point up to a thousandth of a sample after a sample lands on that sample. Hosts work
// the position out from their sample count, so a point exactly on a sample (every 1/16 at
// 120 BPM and 48 kHz) arrives a few units of the last place to either side of it. Within the
// longest timeline followed those are under 1.2e-10 quarter notes each, less than 1e-4 samples
// even at 576000 samples a quarter note (40 BPM, 384 kHz); an LV2 host's tempo, sent as a float,
// adds under 5e-4 samples at the end of an 8192-sample block. A point that truly lies between
// samples moves by nothing anyone can hear.
constexpr double tieSamples = 1.0e-3;

// A step that ends this close to the bar line (in quarter notes) is the next bar's first point.
constexpr double barLineQuarters = 1.0e-9;
} // namespace

void TimelineGrid::start (const HostTimeline& now, double stepBeats, double sampleRate, int numSamples) noexcept
{
    const auto step = now.bpm / (60.0 * sampleRate);
    const auto tie = tieSamples * step;

    // Running on from the last block, the points it covered are done; after a jump (a loop, a
    // locate, a start) the first sample takes a point only if it lies on that sample.
    const auto joins = running && std::abs (now.ppq - expectedPpq) <= 0.5 * step;
    const auto doneUntil = joins ? coveredUntil : now.ppq - step + tie;

    timeline = now;
    beats = stepBeats;
    quartersPerSample = step;
    length = numSamples;
    running = true;
    coveredUntil = now.ppq + (numSamples - 1) * step + tie;
    expectedPpq = now.ppq + numSamples * step;

    seekAfter (doneUntil);
    next = sampleOfPoint();
}

bool TimelineGrid::carryOn (double stepBeats, double sampleRate, int numSamples) noexcept
{
    if (!running)
        return false;

    auto moved = timeline;
    moved.ppq = expectedPpq;
    start (moved, stepBeats, sampleRate, numSamples);
    return true;
}

void TimelineGrid::passBoundary() noexcept
{
    const auto fired = next;
    stepOn();
    next = sampleOfPoint();

    // Points closer together than a sample fire once: go on from the sample after.
    if (next <= fired)
    {
        seekAfter (timeline.ppq + (fired + tieSamples) * quartersPerSample);
        next = std::max (sampleOfPoint(), fired + 1);
    }
}

void TimelineGrid::seekAfter (double position) noexcept
{
    const auto barLength = timeline.barLength;
    bar = barLength > 0.0 ? timeline.origin + std::floor ((position - timeline.origin) / barLength) * barLength
                          : timeline.origin;
    index = std::floor ((position - bar) / beats);
    stepOn();

    // The divisions above may round a point onto the wrong side of the position.
    while (point() <= position)
        stepOn();
}

void TimelineGrid::stepOn() noexcept
{
    index += 1.0;
    if (timeline.barLength > 0.0 && index * beats >= timeline.barLength - barLineQuarters)
    {
        bar += timeline.barLength;
        index = 0.0;
    }
}

int TimelineGrid::sampleOfPoint() const noexcept
{
    const auto at = point();
    if (at > coveredUntil)
        return length;

    const auto sample = std::ceil ((at - timeline.ppq) / quartersPerSample - tieSamples);
    return static_cast<int> (std::clamp (sample, 0.0, static_cast<double> (length - 1)));
}
