/*
 * Drives TimelineGrid across timelines of one or more stretches, block by block as a host would,
 * and compares every boundary sample with gridReference::boundaries. The cases vary rate, tempo,
 * subdivision and block size, and cover hosts that report the position every block or only at a
 * stretch's start. They also cover loops, locates and tempo changes, and a grid started with no
 * bar length.
 */
#include "engine/TimelineGrid.h"

#include "helpers/GridReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using gridReference::Fraction;
using gridReference::Stretch;
using gridReference::Timeline;

namespace
{
// Runs the grid along a timeline as a host calls it, in blocks of a size, and lists every
// boundary's sample. A host that reports only changes (as LV2 hosts do) gives the position
// in a stretch's first block alone.
std::vector<int> gridBoundaries (const Timeline& timeline, int blockSize, bool reportsEveryBlock = true)
{
    // starts holds each stretch's position in quarter notes at its first sample. step is the
    // subdivision's length in quarter notes, e.g. 0.375 for a dotted 1/16.
    const auto starts = gridReference::stretchStarts (timeline);
    const auto step = gridReference::stepOf (timeline.subdivision).toDouble();
    const auto rate = static_cast<double> (timeline.sampleRate);

    TimelineGrid grid;
    std::vector<int> found;
    auto offset = 0;
    for (size_t s = 0; s < timeline.stretches.size(); ++s)
    {
        const auto& stretch = timeline.stretches[s];
        const auto bpm = stretch.bpm.toDouble();
        for (int done = 0; done < stretch.samples; done += blockSize)
        {
            const auto length = std::min (blockSize, stretch.samples - done);
            // Position at the block's start. At 120 BPM and 48 kHz, 24000 samples in adds 24000 x
            // 120 / (60 x 48000) = 1 quarter note.
            const auto ppq = starts[s].toDouble() + done * bpm / (60.0 * rate);
            // The bar start passed is the position rounded down to a multiple of 4 quarter notes,
            // with 4.0 given after it. When the host reports only at a stretch's start, carryOn
            // has to continue the grid from the earlier blocks alone.
            if (done == 0 || reportsEveryBlock)
                grid.start ({ppq, bpm, std::floor (ppq / 4.0) * 4.0, 4.0}, step, rate, length);
            else
                EXPECT_TRUE (grid.carryOn (step, rate, length));

            // nextBoundary is an offset within the current block. Every boundary before length is
            // recorded as an absolute sample and then passed, and the loop stops at the first one
            // at or past length.
            for (; grid.nextBoundary() < length; grid.passBoundary())
                found.push_back (offset + done + grid.nextBoundary());
        }
        // Makes the found samples count from the timeline's first sample across all stretches.
        offset += stretch.samples;
    }
    return found;
}

Timeline steady (int rate, Fraction bpm, int subdivision, Fraction start, double seconds)
{
    // The sample count is seconds x rate, truncated: 3.0 s at 44100 gives 132300.
    return {rate, subdivision, {{bpm, static_cast<int> (seconds * rate), true, start}}};
}
} // namespace

TEST (TimelineGrid, BoundariesLandOnTheFirstSampleAtOrAfterEachGridPoint)
{
    struct Case
    {
        const char* what;
        Timeline timeline;
    };
    const Case cases[] = {
        {"every 1/16 exactly on a sample", steady (48000, 120, 2, 0, 3.0)},
        {"1/16 from bar 3, 44.1 kHz", steady (44100, 120, 2, 8, 3.0)},
        {"triplets at a tempo that does not divide the rate", steady (44100, {1237, 10}, 3, {1337, 100}, 3.0)},
        {"dotted 1/16 restarting every bar", steady (96000, 90, 8, {39, 10}, 6.0)},
        {"1/64 at 174 BPM", steady (44100, 174, 6, {10001, 100}, 1.0)},
        {"quarter notes starting just before a beat", steady (48000, 140, 0, {7999, 1000}, 3.0)},
        {"dotted 1/8 at 200 BPM, 96 kHz", steady (96000, 200, 7, {1, 3}, 4.0)},
    };
    for (const auto& [what, timeline] : cases)
    {
        const auto expected = gridReference::boundaries (timeline);
        // Requiring more than four boundaries keeps a case from passing on an empty or near-empty
        // list.
        ASSERT_GT (expected.size(), 4u) << what;
        for (const auto blockSize : {1, 37, 441, 512, 4096})
        {
            EXPECT_EQ (gridBoundaries (timeline, blockSize), expected) << what << ", blocks of " << blockSize;
            EXPECT_EQ (gridBoundaries (timeline, blockSize, false), expected)
                << what << ", blocks of " << blockSize << ", position reported once";
        }
    }
}

TEST (TimelineGrid, JumpsAndTempoChangesNeitherLoseNorDoubleABoundary)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples.
    struct Case
    {
        const char* what;
        Timeline timeline;
        int onTheJump; // boundaries on the first sample after the jump
    };
    // At 1/16 a step is 6000 samples. The first case plays from 6 to 8 and loops to 4, a step, so
    // one boundary falls on sample 48000. The second plays 1.7 quarter notes to 7.7 and lands on
    // 4.1, between steps, so none does.
    const Case cases[] = {
        {"loop back to a bar start", {48000, 2, {{120, 48000, true, 6}, {120, 48000, true, 4}}}, 1},
        {"loop back to a point between steps", {48000, 2, {{120, 40800, true, 6}, {120, 48000, true, {41, 10}}}}, 0},
        {"loop ending on a step, back to a step", {48000, 3, {{120, 16000, true, 5}, {120, 24000, true, {16, 3}}}}, 1},
        {"locate forward", {44100, 4, {{97, 30000, true, 0}, {97, 30000, true, {3731, 100}}}}, 0},
        {"faster from a bar start", {48000, 2, {{120, 48000, true, 2}, {150, 48000, false}}}, 1},
        {"slower between steps", {44100, 3, {{150, 30001, true, 0}, {100, 44100, false}}}, 0},
        {"much faster between steps", {96000, 8, {{60, 70001, true, 0}, {240, 96000, false}}}, 0},
    };
    for (const auto& [what, timeline, onTheJump] : cases)
    {
        const auto expected = gridReference::boundaries (timeline);
        // The second stretch begins right after the first, so the jump lands on sample
        // stretches[0].samples.
        const auto jump = timeline.stretches[0].samples;
        EXPECT_EQ (std::count (expected.begin(), expected.end(), jump), onTheJump) << what;
        for (const auto blockSize : {1, 333, 512})
        {
            const auto found = gridBoundaries (timeline, blockSize);
            EXPECT_EQ (found, expected) << what << ", blocks of " << blockSize;
            // Boundaries are appended in sample order, so a sample listed twice would sit next to
            // itself; adjacent_find finding nothing rules that out.
            EXPECT_TRUE (std::adjacent_find (found.begin(), found.end()) == found.end()) << what;
        }
    }
}

TEST (TimelineGrid, WithoutABarLengthCountsFromTheOrigin)
{
    // 1/16. from position 0 straight over bar lines: every 9000 samples at 120 BPM, 48 kHz.
    TimelineGrid grid;
    std::vector<int> found;
    for (int block = 0; block < 40; ++block)
    {
        // Each 1000-sample block is 1000 / 24000 of a quarter note at 120 BPM and 48 kHz. The two
        // values after the tempo are both 0.0, and 0.375 quarter notes is 9000 samples.
        grid.start ({block * 1000 / 24000.0, 120.0, 0.0, 0.0}, 0.375, 48000.0, 1000);
        for (; grid.nextBoundary() < 1000; grid.passBoundary())
            found.push_back (block * 1000 + grid.nextBoundary());
    }
    EXPECT_EQ (found, (std::vector<int>{0, 9000, 18000, 27000, 36000}));
}
