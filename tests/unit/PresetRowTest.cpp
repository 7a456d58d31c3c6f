/*
 * Drives the editor's preset row through an EditorHarness, checking what the combo box shows and
 * what its buttons do against the processor's preset library. The main fixture starts with three
 * presets, A and B in Factory and C in User; the empty fixture starts with none. The modified
 * marker is only refreshed in the editor's timer callback, so tests call timerCallback by hand
 * after changing a control and before reading the box.
 */
#include "helpers/EditorHarness.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
// Members are initialised in order: the harness first, then references into its processor, library
// and box, all of which stay valid for the test.
class PresetRowTest : public testing::Test
{
protected:
    EditorHarness harness{writeThreePresets};
    BrammoltProcessor& processor = *harness.processor;
    PresetLibrary& library = processor.presetLibrary;
    PresetComboBox& box = harness.presetBox();

    // When nothing is selected and no text is set, the box paints its placeholder, which getText
    // does not return; this yields what the user actually sees.
    String shown() const
    {
        return box.getSelectedId() == 0 && box.getText().isEmpty() ? box.getTextWhenNothingSelected() : box.getText();
    }
};

class EmptyPresetRowTest : public testing::Test
{
protected:
    EditorHarness harness;
    PresetComboBox& box = harness.presetBox();
};

// Every normalised parameter is compared exactly and a mismatch names the parameter. The size
// check runs first so the loop stays inside both arrays.
void expectSameValues (BrammoltProcessor& processor, const Array<float>& expected)
{
    const auto actual = normalisedValues (processor);
    ASSERT_EQ (actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i], expected[i]) << processor.getParameters()[i]->getName (40);
}

// Holds a plain copy of one popup item, with its submenu rows nested, so tests can index the menu
// tree directly.
struct MenuRow
{
    String text;
    int id;
    bool ticked;
    std::vector<MenuRow> children;
};

// Recurses into each submenu, so the returned rows mirror the whole menu tree.
std::vector<MenuRow> rowsOf (const PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({item.text, item.itemID, item.isTicked,
                         item.subMenu != nullptr ? rowsOf (*item.subMenu) : std::vector<MenuRow>()});
    }
    return rows;
}
} // namespace

// Item ids are index plus one, because a ComboBox reserves id 0 for having nothing selected.
TEST_F (PresetRowTest, BoxListsEveryPresetAndSelectsTheCurrentOne)
{
    ASSERT_EQ (box.getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), String::charToString ((juce_wchar)('A' + i)));
    }
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (shown(), "A");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "-- no preset --");
}

// The popup holds one submenu per folder, in listing order. Item ids match the box ids across
// folders, so C is 3, and only the selected preset is ticked.
TEST_F (PresetRowTest, PopupGroupsPresetsByFolderAndTicksTheSelectedOne)
{
    box.setSelectedId (2, sendNotificationSync);
    ASSERT_EQ (library.getCurrentName(), "B");

    const auto rows = rowsOf (box.createFolderMenu());
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].text, "Factory");
    EXPECT_EQ (rows[1].text, "User");
    ASSERT_EQ (rows[0].children.size(), 2u);
    ASSERT_EQ (rows[1].children.size(), 1u);
    EXPECT_EQ (rows[0].children[0].text, "A");
    EXPECT_EQ (rows[0].children[0].id, 1);
    EXPECT_FALSE (rows[0].children[0].ticked);
    EXPECT_EQ (rows[0].children[1].text, "B");
    EXPECT_TRUE (rows[0].children[1].ticked);
    EXPECT_EQ (rows[1].children[0].text, "C");
    EXPECT_EQ (rows[1].children[0].id, 3);
}

// Choosing C loads its Rate of 3 and clears the undo history, so an undo cannot reach the Chaos
// edit made before the load.
TEST_F (PresetRowTest, ChoosingFromTheBoxLoadsAndForgetsTheUndoHistory)
{
    setValueInGesture (processor, ParameterIds::chaos, 0.5f);
    ASSERT_TRUE (processor.undoManager.canUndo());

    box.setSelectedId (3, sendNotificationSync);
    EXPECT_EQ (library.getCurrentName(), "C");
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 3.0f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// Starting from A, < wraps to C, then > wraps back to A and moves on to B. After RST clears the
// current preset, < starts from the last entry and > from the first. Chaos is moved in a gesture
// each round, so each step must also clear undo.
TEST_F (PresetRowTest, StepButtonsWrapAndStartFromTheEnds)
{
    struct Step
    {
        bool reset;
        const char* button;
        const char* expected;
    };
    const Step steps[] = {
        {false, "<", "C"}, {false, ">", "A"}, {false, ">", "B"}, {true, "<", "C"}, {true, ">", "A"},
    };
    for (const auto& [reset, button, expected] : steps)
    {
        SCOPED_TRACE (String (button) + (reset ? " from no preset" : ""));
        if (reset)
            harness.click ("RST");
        setValueInGesture (processor, ParameterIds::chaos, 0.75f);

        harness.click (button);
        EXPECT_EQ (library.getCurrentName(), expected);
        EXPECT_EQ (shown(), expected);
        EXPECT_EQ (box.getSelectedId(), library.getCurrentIndex() + 1);
        EXPECT_FALSE (processor.undoManager.canUndo());
    }
}

TEST_F (PresetRowTest, MarkerAppearsWhenAControlMovesAndGoesWhenItMovesBack)
{
    auto* rate = harness.knobUnder ("RATE");
    ASSERT_NE (rate, nullptr);
    ASSERT_DOUBLE_EQ (rate->getValue(), 1.0);

    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "A");

    rate->setValue (1.5, sendNotificationSync);
    EXPECT_EQ (shown(), "A"); // only the timer looks
    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "* A");
    // While modified, nothing is selected, so the box shows the starred text and the popup ticks
    // nothing.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_FALSE (rowsOf (box.createFolderMenu())[0].children[0].ticked);

    // A further timer tick with no change keeps the marker as it is, neither removing it nor
    // starring it again.
    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "* A");

    // Rate is back at the snapshot value, so the marker goes and A is selected again.
    rate->setValue (1.0, sendNotificationSync);
    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "A");
    EXPECT_EQ (box.getSelectedId(), 1);

    // In the modified state, choosing the current preset reloads it from its file.
    rate->setValue (4.0, sendNotificationSync);
    harness.editor->timerCallback();
    ASSERT_EQ (shown(), "* A");
    box.setSelectedId (1, sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 1.0f);
    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "A");
}

// OVR saves over A in its own Factory folder, not in User, and clears the marker. Zeroing Rate and
// reloading then returns the saved 6.
TEST_F (PresetRowTest, OverwriteRewritesTheCurrentPresetInItsOwnFolder)
{
    const auto file = harness.home->presetRoot().getChildFile ("Factory/A.shd");
    setValue (processor, ParameterIds::rate, 6.0f);
    harness.editor->timerCallback();
    ASSERT_EQ (shown(), "* A");

    harness.click ("OVR");
    EXPECT_TRUE (file.loadFileAsString().contains ("presetFolder=\"Factory\""));
    EXPECT_FALSE (harness.home->presetRoot().getChildFile ("User/A.shd").exists());
    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "A");

    setValue (processor, ParameterIds::rate, 0.0f);
    ASSERT_TRUE (library.loadPreset (0));
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::rate), 6.0f);
}

// RST keeps every parameter value and leaves the files alone. It clears the index, name and
// snapshot, so the box shows its placeholder, and later timer ticks do not bring back a marker.
TEST_F (PresetRowTest, ResetKeepsTheSoundAndForgetsThePreset)
{
    setValue (processor, ParameterIds::rate, 7.0f);
    setValue (processor, ParameterIds::bitDepth, 8.0f);
    harness.editor->timerCallback();
    ASSERT_EQ (shown(), "* A");
    const auto before = normalisedValues (processor);
    const auto files = filesBelow (harness.home->presetRoot());

    harness.click ("RST");
    expectSameValues (processor, before);
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_TRUE (library.getCurrentName().isEmpty());
    EXPECT_TRUE (library.getSnapshot().isEmpty());
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (shown(), "-- no preset --");

    harness.editor->timerCallback();
    EXPECT_EQ (shown(), "-- no preset --");

    // With no preset, overwrite and delete have nothing to act on.
    harness.click ("OVR");
    harness.click ("DEL");
    // No modal component is open, so neither button opened a dialog.
    EXPECT_EQ (Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (filesBelow (harness.home->presetRoot()), files);
    expectSameValues (processor, before);
}

// With no presets, the box stays empty and unselected, every button leaves it so, no dialog opens,
// no file changes, and the popup has no rows.
TEST_F (EmptyPresetRowTest, WithoutPresetsTheRowDoesNothingVisible)
{
    const auto root = harness.home->presetRoot();
    const auto files = filesBelow (root);
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_TRUE (box.getText().isEmpty());

    for (const auto* button : {"<", ">", "OVR", "DEL"})
    {
        SCOPED_TRACE (button);
        harness.click (button);
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_EQ (box.getNumItems(), 0);
    }
    EXPECT_EQ (Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ (filesBelow (root), files);
    EXPECT_TRUE (rowsOf (box.createFolderMenu()).empty());
}
