#pragma once

#include "plugin/EditorSize.h"
#include "engine/ChopperChannel.h"
#include "engine/DryWetMixer.h"
#include "engine/SegmentDisplayState.h"
#include "engine/TempoClock.h"
#include "engine/TimelineGrid.h"
#include "engine/TransientDetector.h"
#include "engine/WaveformFeed.h"
#include "plugin/GestureHistory.h"
#include "plugin/ParameterMirror.h"
#include "plugin/Parameters.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <optional>

class BrammoltProcessor final : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener,
                                private juce::Timer
{
public:
    BrammoltProcessor();
    ~BrammoltProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Sets the manual tempo from the time between two taps and publishes it as "BPM".
    void tapTempo();

    // Linear gain the input stage glides towards; handed to the gain stage by the audio thread.
    float getInputGainTarget() const noexcept { return inputGainTarget.load(); }

    // A copy of a channel's display record (channel 0, or channel 1 for any other value).
    SegmentDisplayState getDisplayState (int channel) const;

    // Each undo step is one gesture of one unit.
    juce::UndoManager undoManager{GestureHistory::maximumSteps, 0};
    juce::AudioProcessorValueTreeState apvts;
    GestureHistory gestureHistory{apvts, undoManager};
    PresetLibrary presetLibrary;

    juce::AudioProcessLoadMeasurer loadMeasurer;
    std::atomic<float> cpuLoadPercent { 0.0f };
    std::array<ChopperChannel, 2> channels;
    DryWetMixer dryWetMixer;
    juce::dsp::Gain<float> inputGain;
    TempoClock tempoClock;
    TimelineGrid timelineGrid; // the grid while it is locked to the host's timeline
    ParameterMirror mirror;
    TransientDetector detector;
    int quantWindowCounter = 0;
    float appliedDrive = 1.0f; // the Drive the last block ended on
    bool startFromCurrentValues = true; // until the first block after prepare
    double detectorSampleRate = 44100.0;
    WaveformFeed waveformFeed;
    EditorSize editorSize;

private:
    // What the play head tells about the block: the tempo, and the timeline while it plays.
    struct HostPosition
    {
        std::optional<double> bpm;
        std::optional<HostTimeline> timeline;
        bool reported = false; // false: the host said nothing about this block
    };

    float parameterValue (const char* id) const;
    HostPosition readHostPosition() const;
    // Sets the locked grid up for a block; false when it is not wanted or has no timeline to follow.
    bool lockGrid (bool wanted, const HostPosition& position, int numSamples);
    void processSlice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int midiStart, int midiEnd,
                       const HostPosition& position);
    void toggleFreezeFromMidi (const juce::MidiBuffer& midi, int midiStart, int midiEnd);

    // Hands a Freeze the audio thread flipped to the parameter, and so to the host and window.
    void timerCallback() override;

    std::atomic<float> inputGainTarget { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrammoltProcessor)
};
