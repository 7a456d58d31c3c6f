#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Records the user's gestures in the window (a drag, a click, a typed value: whatever the
// editor's controls begin and end as a change gesture) into an undo history, one
// transaction per gesture holding the parameter's value before and after it. Host
// automation, MIDI Freeze and restored states move parameters without a gesture and never
// enter it; replacing the whole parameter tree (a state restore, a preset load) starts the
// history afresh, as older steps would undo into a sound that is no longer there.
class GestureHistory final : private juce::AudioProcessorListener, private juce::ValueTree::Listener
{
public:
    GestureHistory (juce::AudioProcessorValueTreeState& state, juce::UndoManager& history);
    ~GestureHistory() override;

    // Undo steps kept; older ones are dropped.
    static constexpr int maximumSteps = 100;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    juce::AudioProcessorValueTreeState& parameterState;
    juce::UndoManager& undoManager;

    // Each parameter's value where its gesture in progress started.
    std::vector<std::optional<float>> valuesAtGestureStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureHistory)
};
