#pragma once

// Where the host's play head stands at the first sample of a block, in quarter notes.
struct HostTimeline
{
    double ppq = 0.0;
    double bpm = 0.0;
    double origin = 0.0;    // where the grid is counted from: the last bar start, or 0
    double barLength = 0.0; // quarter notes per bar; 0 when unknown, and the grid then runs on over bar lines
};

// The stutter grid on the host's timeline: a boundary on the first sample at or after each
// multiple of the step, counted afresh from every bar start. Boundaries are worked out from each
// block's start position and tempo, never rounded to the block, and a grid point the previous
// block already covered is not fired again. Audio thread only.
class TimelineGrid
{
public:
    // Positions further out (weeks of music) are not followed: the grid keeps its precision.
    static constexpr double longestTimeline = 1.0e6;

    // Starts a block of numSamples at the timeline's position, with a step of stepBeats quarter notes.
    void start (const HostTimeline& timeline, double stepBeats, double sampleRate, int numSamples) noexcept;

    // Starts the next block where the last one ended, at its tempo: an LV2 host reports the
    // position only when the transport changes. False when no timeline is running.
    bool carryOn (double stepBeats, double sampleRate, int numSamples) noexcept;

    // Forgets the timeline (the host stopped or the lock is off): the next start is a fresh one.
    void stop() noexcept { running = false; }

    // The sample of the next boundary in the block; the block's length when none is left.
    int nextBoundary() const noexcept { return next; }

    // Moves on from the boundary at nextBoundary() to the one after it.
    void passBoundary() noexcept;

private:
    void seekAfter (double position) noexcept;
    void stepOn() noexcept;
    double point() const noexcept { return bar + index * beats; }
    int sampleOfPoint() const noexcept;

    HostTimeline timeline;
    double beats = 1.0;
    double quartersPerSample = 0.0;
    int length = 0;

    double bar = 0.0;   // the bar the current grid point lies in
    double index = 0.0; // the grid point's whole number of steps into that bar
    int next = 0;

    bool running = false;
    double coveredUntil = 0.0; // grid points up to here belong to blocks already started
    double expectedPpq = 0.0;  // where the next block starts if the timeline runs on
};
