#pragma once

#include "engine/ChopperChannel.h"
#include "engine/DryWetMixer.h"
#include "engine/ParameterMirror.h"
#include "engine/SegmentDisplayState.h"
#include "engine/TempoClock.h"
#include "engine/TimelineGrid.h"
#include "engine/TransientDetector.h"
#include "engine/WaveformFeed.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <optional>

// What the play head tells about a block: the tempo, and the timeline while it plays.
struct HostPosition
{
    std::optional<double> bpm;
    std::optional<HostTimeline> timeline;
    bool reported = false; // false: the host said nothing about this block

    // Reads the play head (none: nothing reported).
    static HostPosition from (juce::AudioPlayHead* playHead);
};

// Everything that happens to a block of audio, in order: Freeze notes, the input gain and the
// dry copy, the stutter grid, the transient detector and the quantise gate, the chopper
// channels, drive, the dry/wet mix and the clipper. It reads its settings from the mirror,
// which other threads write; process() neither allocates nor locks.
class Pipeline
{
public:
    // Sizes everything for blocks of up to maximumBlockSize samples; the first block after it
    // starts the mix, the input gain and the drive at their values instead of moving to them.
    void prepare (double sampleRate, int maximumBlockSize);
    void release();

    // A block of any length: longer than prepared, it is processed in prepared slices, each
    // taking the MIDI events that fall into it. Unprepared, the block is cleared.
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const HostPosition& position);

    // A copy of a channel's display record (channel 0, or channel 1 for any other value).
    SegmentDisplayState getDisplayState (int channel) const;

    ParameterMirror mirror;
    std::array<ChopperChannel, 2> channels;
    DryWetMixer dryWetMixer;
    juce::dsp::Gain<float> inputGain;
    TempoClock tempoClock;
    TimelineGrid timelineGrid; // the grid while it is locked to the host's timeline
    TransientDetector detector;
    WaveformFeed waveformFeed;

private:
    // Sets the locked grid up for a block; false when it is not wanted or has no timeline to follow.
    bool lockGrid (bool wanted, const HostPosition& position, int numSamples);
    void processSlice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int midiStart, int midiEnd,
                       const HostPosition& position);
    void toggleFreezeFromMidi (const juce::MidiBuffer& midi, int midiStart, int midiEnd);

    int quantWindowCounter = 0;
    float appliedDrive = 1.0f;          // the Drive the last block ended on
    bool startFromCurrentValues = true; // until the first block after prepare
};
