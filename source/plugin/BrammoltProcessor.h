#pragma once

#include "engine/Pipeline.h"
#include "plugin/EditorSize.h"
#include "plugin/GestureHistory.h"
#include "plugin/Parameters.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The framework's side of the plug-in: buses, parameters and their listener, state, the
// editor, tap tempo. The audio itself goes through the pipeline.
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

    // Hands a parameter's new value to the pipeline's mirror.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Sets the manual tempo from the time between two taps and publishes it as "BPM".
    void tapTempo();

    // Each undo step is one gesture of one unit.
    juce::UndoManager undoManager{GestureHistory::maximumSteps, 0};
    juce::AudioProcessorValueTreeState apvts;
    GestureHistory gestureHistory{apvts, undoManager};
    PresetLibrary presetLibrary;

    juce::AudioProcessLoadMeasurer loadMeasurer;
    std::atomic<float> cpuLoadPercent { 0.0f };
    Pipeline pipeline;
    EditorSize editorSize;

private:
    // Hands a Freeze the audio thread flipped to the parameter, and so to the host and window.
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrammoltProcessor)
};
