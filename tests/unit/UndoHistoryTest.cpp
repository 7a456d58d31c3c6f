#include "helpers/EditorHarness.h"
#include "helpers/MessagePump.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace juce;

namespace
{
class UndoHistoryTest : public testing::Test
{
protected:
    EditorHarness harness;
    BrammoltProcessor& processor = *harness.processor;
    UndoManager& history = processor.undoManager;

    // A drag on a knob: many values, one gesture.
    void drag (const char* caption, std::initializer_list<double> values) const
    {
        auto* knob = harness.knobUnder (caption);
        ASSERT_NE (knob, nullptr) << caption;
        {
            const Slider::ScopedDragNotification gesture (*knob);
            for (const auto value : values)
                knob->setValue (value, sendNotificationSync);
        }
        processor.apvts.copyState(); // the framework's flush of the values into the tree
    }

    // A click on a switch: one gesture.
    void toggle (const char* name) const
    {
        auto* button = harness.childNamed<Button> (name);
        ASSERT_NE (button, nullptr) << name;
        button->setToggleState (!button->getToggleState(), sendNotificationSync);
        processor.apvts.copyState();
    }

    bool pressUndo() const { return harness.editor->keyPressed (KeyPress ('z', ModifierKeys::commandModifier, 0)); }
    bool pressRedo() const { return harness.editor->keyPressed (KeyPress ('y', ModifierKeys::commandModifier, 0)); }

    // What a host sends between two of the framework's flushes of the values into the tree.
    void automate (int tick) const
    {
        static constexpr const char* automated[] = {
            ParameterIds::rate,       ParameterIds::chaos,   ParameterIds::drive,     ParameterIds::dryWet,
            ParameterIds::glitchProb, ParameterIds::leveler, ParameterIds::inputGain, ParameterIds::bpm};
        for (int i = 0; i < (int)std::size (automated); ++i)
            processor.apvts.getParameter (automated[i])
                ->setValueNotifyingHost (static_cast<float> ((tick * (i + 3)) % 200) / 200.0f);
        processor.apvts.copyState(); // flushes the values into the tree
    }
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

TEST_F (UndoHistoryTest, AnHourOfAutomationLeavesTheHistoryAndTheHeapFlat)
{
    // The framework flushes changed values into the tree 50 times a second: an hour of
    // eight automated parameters with the window open and untouched, without the waiting.
    constexpr int ticksPerMinute = 50 * 60;
    drag ("CHAOS", {0.1, 0.2});
    const auto unitsAfterTheDrag = history.getNumberOfUnitsTakenUpByStoredCommands();

    size_t heapAfterFirstMinute = 0;
    for (int minute = 0; minute < 60; ++minute)
    {
        for (int tick = 0; tick < ticksPerMinute; ++tick)
            automate (minute * ticksPerMinute + tick);
        messagePump::dispatchPending();
        if (minute == 0)
            heapAfterFirstMinute = heapInUse();
    }

    const auto growth = static_cast<double> (heapInUse()) - static_cast<double> (heapAfterFirstMinute);
    RecordProperty ("heapGrowthBytes", String (growth).toStdString());
    RecordProperty ("undoUnits", String (history.getNumberOfUnitsTakenUpByStoredCommands()).toStdString());
    EXPECT_EQ (history.getNumberOfUnitsTakenUpByStoredCommands(), unitsAfterTheDrag);
    EXPECT_LT (growth, 256.0 * 1024.0) << "bytes of heap gained over 59 minutes of automation";
}

TEST_F (UndoHistoryTest, UndoTakesBackTheLastGestureOnlyNeverAutomation)
{
    const auto rateBefore = valueOf (processor, ParameterIds::rate);
    drag ("RATE", {2.0, 3.0, 4.0});
    toggle ("FREEZE");
    drag ("CHAOS", {0.1, 0.2, 0.3});
    ASSERT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.3f);

    // The host moves other parameters after the gestures; the tree takes them in.
    setValue (processor, ParameterIds::dryWet, 0.9f);
    setValue (processor, ParameterIds::drive, 5.0f);
    processor.apvts.copyState();

    // One step per gesture, in reverse order, each back to where the gesture started.
    EXPECT_TRUE (pressUndo());
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::freeze), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 4.0f);
    EXPECT_TRUE (pressUndo());
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::freeze), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 4.0f);
    EXPECT_TRUE (pressUndo());
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), rateBefore);
    EXPECT_FALSE (history.canUndo());

    // Automation is never taken back, by undo or redo.
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::dryWet), 0.9f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::drive), 5.0f);

    EXPECT_TRUE (pressRedo());
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 4.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::freeze), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::dryWet), 0.9f);
}

TEST_F (UndoHistoryTest, OnlyTheWindowsGesturesEnterTheHistory)
{
    // Neither a MIDI note toggling Freeze, a state restore, nor anything the host moves.
    MemoryBlock state;
    processor.getStateInformation (state);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer note;
    note.addEvent (MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor.processBlock (buffer, note);
    messagePump::runFor (100);
    setValue (processor, ParameterIds::rate, 7.0f);
    processor.apvts.copyState();
    EXPECT_FALSE (history.canUndo());

    // A restored state or a loaded preset starts a fresh history: older steps would undo
    // into a sound that is no longer there.
    drag ("CHAOS", {0.5});
    ASSERT_TRUE (history.canUndo());
    processor.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (UndoHistoryTest, TheHistoryKeepsABoundedNumberOfGestures)
{
    auto* knob = harness.knobUnder ("CHAOS");
    ASSERT_NE (knob, nullptr);
    for (int i = 1; i <= 1000; ++i)
        drag ("CHAOS", {static_cast<double> (i % 100) / 100.0});

    auto steps = 0;
    while (history.undo())
        ++steps;
    EXPECT_GE (steps, 50);
    EXPECT_LT (steps, 1000);
}
