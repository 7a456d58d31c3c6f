/*
 * Drives the editor's preset dialogs in a shown window, with a library seeded by writeThreePresets
 * whose current preset starts as A. The save dialog checks its name field on Return or on the Save
 * button. When a name is refused or a save fails, it stays open and shows the reason in a label
 * inside the dialog. The delete dialog confirms only through its button. A failed overwrite opens
 * a notice instead. Further tests close the editor while a dialog or the preset popup is open, or
 * after it has been answered, and expect no file change and no new current preset.
 */
#include "WindowTestSupport.h"
#include "helpers/FileSizeLimit.h"

using namespace juce;

namespace
{
class PresetDialogWindowTest : public testing::Test
{
protected:
    void SetUp() override { harness.show(); }

    // Clicks the named editor button and returns the front modal AlertWindow, which is null if
    // none opened; callers assert on it.
    AlertWindow* openDialog (const char* button)
    {
        harness.click (button);
        return frontModal<AlertWindow>();
    }

    // Lets the dialog's answer arrive, and everything it set off.
    void settle (AlertWindow* dialog)
    {
        EXPECT_TRUE (waitUntilGone (Component::SafePointer<Component> (dialog)));
        messagePump::runFor (30);
    }

    // Must be declared before library and root, because both are initialised from it and members
    // are initialised in declaration order.
    WindowHarness harness{writeThreePresets};
    PresetLibrary& library = harness.processor->presetLibrary;
    File root = harness.home->presetRoot();
};
} // namespace

TEST_F (PresetDialogWindowTest, SaveDialogOffersTheNameAndSavesItTrimmedIntoUser)
{
    auto* dialog = openDialog ("SAV");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (dialog->getAlertType(), MessageBoxIconType::NoIcon);
    EXPECT_EQ (dialog->getDescription(), "Save Preset. Enter a name for this preset:");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "A");
    ASSERT_EQ (dialog->getNumButtons(), 2);
    EXPECT_EQ (dialog->getButton (0)->getName(), "Save");
    EXPECT_EQ (dialog->getButton (1)->getName(), "Cancel");
    EXPECT_TRUE (dialog->isCurrentlyModal());

    // A blank name saves nothing and the dialog stays open to say so.
    const auto before = filesBelow (root);
    dialog->getTextEditor ("name")->setText ("  ");
    // Return submits the name; with a blank name the dialog stays in front and no file appears.
    typeKey (*dialog, KeyPress (KeyPress::returnKey));
    messagePump::runFor (50);
    EXPECT_EQ (frontModal<AlertWindow>(), dialog);
    EXPECT_EQ (filesBelow (root), before);

    // Leading and trailing whitespace, the tab included, is trimmed, so the file becomes
    // User/Pad.shd.
    dialog->getTextEditor ("name")->setText ("  Pad \t");
    typeKey (*dialog, KeyPress (KeyPress::returnKey));
    settle (dialog);
    EXPECT_TRUE (root.getChildFile ("User/Pad.shd").existsAsFile());
    EXPECT_EQ (library.getCurrentName(), "Pad");
    EXPECT_EQ (library.getCurrentFolder(), "User");
    EXPECT_EQ (harness.presetBox().getText(), "Pad");
    // The box's item IDs are the library index plus one, since 0 means no selection in a ComboBox.
    EXPECT_EQ (harness.presetBox().getSelectedId(), library.getCurrentIndex() + 1);

    // Escape cancels.
    dialog = openDialog ("SAV");
    ASSERT_NE (dialog, nullptr);
    // Reopened, the field offers the current name.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Pad");
    dialog->getTextEditor ("name")->setText ("Other");
    typeKey (*dialog, KeyPress (KeyPress::escapeKey));
    settle (dialog);
    EXPECT_FALSE (root.getChildFile ("User/Other.shd").exists());
    EXPECT_EQ (library.getCurrentName(), "Pad");
}

TEST_F (PresetDialogWindowTest, SaveDialogSaysWhyANameCannotBeSavedAndStaysOpen)
{
    const auto before = filesBelow (root);
    auto* dialog = openDialog ("SAV");
    ASSERT_NE (dialog, nullptr);
    // The first custom component is the Label for the reason; it starts empty and must lie inside
    // the dialog.
    auto* reason = dynamic_cast<Label*> (dialog->getCustomComponent (0));
    ASSERT_NE (reason, nullptr);
    EXPECT_EQ (reason->getText(), "");
    EXPECT_TRUE (dialog->getLocalBounds().contains (reason->getBounds()));

    // A file name holds 255 bytes, and the preset is first written under a temporary name
    // 17 bytes longer than its own.
    const auto longest = String::repeatedString ("x", 238);
    const std::pair<String, const char*> names[] = {
        {"", "Enter a name."},
        {" \t ", "Enter a name."},
        {"..", "Dots and spaces alone are not a name."},
        {". .", "Dots and spaces alone are not a name."},
        {"Pads/Soft", "A name cannot contain / \\ or :"},
        {"Pads\\Soft", "A name cannot contain / \\ or :"},
        {"C:Lead", "A name cannot contain / \\ or :"},
        {"Tab\tStop", "A name cannot contain control characters."},
        {String ("Bell") + juce_wchar (7), "A name cannot contain control characters."},
        {longest + "y", "That name is too long."},
        {String::repeatedString (String::fromUTF8 ("\xc3\xa9"), 120), "That name is too long."}, // 240 bytes
    };
    // Each name is refused with its own line while the dialog stays in front; nothing is written
    // and A stays current.
    for (const auto& [name, why] : names)
    {
        SCOPED_TRACE (name.quoted());
        dialog->getTextEditor ("name")->setText (name);
        typeKey (*dialog, KeyPress (KeyPress::returnKey));
        messagePump::runFor (30);
        EXPECT_EQ (frontModal<AlertWindow>(), dialog);
        EXPECT_EQ (reason->getText(), why);
    }
    EXPECT_EQ (filesBelow (root), before);
    EXPECT_EQ (library.getCurrentName(), "A");

    // Typing clears the line; the button checks like Return does; the longest name is saved.
    dialog->getTextEditor ("name")->setText ("a/b");
    // Any edit clears the reason line.
    messagePump::runFor (30);
    EXPECT_EQ (reason->getText(), "");
    // The Save button runs the same checks as Return.
    dialog->getButton ("Save")->triggerClick();
    messagePump::runFor (30);
    EXPECT_EQ (reason->getText(), "A name cannot contain / \\ or :");
    dialog->getTextEditor ("name")->setText (longest);
    dialog->getButton ("Save")->triggerClick();
    settle (dialog);
    EXPECT_TRUE (root.getChildFile ("User/" + longest + ".shd").existsAsFile());
    EXPECT_EQ (library.getCurrentName(), longest);
}

TEST_F (PresetDialogWindowTest, AFailedSaveKeepsTheDialogOpenSaysWhyAndLeavesTheRowAlone)
{
    setValue (*harness.processor, ParameterIds::drive, 5.0f);
    auto* dialog = openDialog ("SAV");
    ASSERT_NE (dialog, nullptr);
    auto* reason = dynamic_cast<Label*> (dialog->getCustomComponent (0));
    ASSERT_NE (reason, nullptr);
    dialog->getTextEditor ("name")->setText ("Pad");

    const auto expectNothingSaved = [&] (const char* why)
    {
        EXPECT_EQ (frontModal<AlertWindow>(), dialog);
        EXPECT_EQ (reason->getText(), why);
        EXPECT_FALSE (root.getChildFile ("User/Pad.shd").exists());
        EXPECT_EQ (library.getCurrentName(), "A");
        EXPECT_EQ (library.getCurrentIndex(), 0);
        EXPECT_TRUE (harness.presetBox().getText().endsWith ("A")) << "A, or A marked as modified";
    };

    {
        // The limit lasts until the closing brace, so the Return inside fails and later saves can
        // succeed.
        const FileSizeLimit fullDisk (64);
        typeKey (*dialog, KeyPress (KeyPress::returnKey));
        messagePump::runFor (50);
    }
    // A failed save leaves the dialog open with the cause, writes no file and keeps A selected.
    // The box may show A marked modified, because drive was changed.
    expectNothingSaved ("Not saved: File too large");

    // A file where the folder would be stops root as well as anyone.
    const auto user = root.getChildFile ("User");
    ASSERT_TRUE (user.deleteRecursively());
    // A plain file where the User folder belongs makes creating the folder fail, whatever the
    // permissions.
    writePreset (user, "in the way");
    dialog->getButton ("Save")->triggerClick();
    messagePump::runFor (50);
    expectNothingSaved ("Not saved: a file named \"User\" is in the way.");

    // With the way clear the same dialog saves.
    ASSERT_TRUE (user.deleteFile());
    dialog->getButton ("Save")->triggerClick();
    settle (dialog);
    EXPECT_TRUE (root.getChildFile ("User/Pad.shd").existsAsFile());
    EXPECT_EQ (library.getCurrentName(), "Pad");

    // Overwriting has no dialog of its own: a notice says why, the preset stays marked modified.
    setValue (*harness.processor, ParameterIds::drive, 7.0f);
    const auto before = filesBelow (root);
    {
        const FileSizeLimit fullDisk (64);
        // OVR writes over the current preset without a dialog of its own; under the limit it fails
        // and opens the Preset Not Saved notice, leaving the files as they were.
        harness.click ("OVR");
    }
    auto* notice = frontModal<AlertWindow>();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Preset Not Saved");
    EXPECT_EQ (filesBelow (root), before);
    EXPECT_TRUE (library.isModified());
    typeKey (*notice, KeyPress (KeyPress::returnKey));
    settle (notice);
}

TEST_F (PresetDialogWindowTest, DeleteDialogAsksBeforeDeletingTheCurrentPreset)
{
    // Item ID 2 is library index 1, preset B.
    harness.presetBox().setSelectedId (2, sendNotificationSync);
    ASSERT_EQ (library.getCurrentName(), "B");

    auto* dialog = openDialog ("DEL");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Preset");
    EXPECT_EQ (dialog->getDescription(), "Delete Preset. Delete \"B\"?"); // title, then the message
    EXPECT_EQ (dialog->getAlertType(), MessageBoxIconType::WarningIcon);
    ASSERT_EQ (dialog->getNumButtons(), 2);
    EXPECT_EQ (dialog->getButton (0)->getName(), "Delete");
    EXPECT_EQ (dialog->getButton (1)->getName(), "Cancel");

    // No key confirms: Return and space do nothing, whatever has the focus.
    for (const auto& key : {KeyPress (KeyPress::returnKey), KeyPress (KeyPress::spaceKey)})
        typeKey (*dialog, key);
    messagePump::runFor (50);
    ASSERT_EQ (frontModal<AlertWindow>(), dialog);

    dialog->getButton ("Cancel")->triggerClick();
    settle (dialog);
    EXPECT_TRUE (root.getChildFile ("Factory/B.shd").existsAsFile());
    EXPECT_EQ (library.getCurrentName(), "B");

    dialog = openDialog ("DEL");
    ASSERT_NE (dialog, nullptr);
    dialog->getButton ("Delete")->triggerClick();
    settle (dialog);
    EXPECT_FALSE (root.getChildFile ("Factory/B.shd").exists());
    EXPECT_TRUE (root.getChildFile ("Factory/A.shd").existsAsFile());
    // After deletion nothing is current: index -1 maps to box ID 0, and the box lists the two
    // presets left.
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_EQ (harness.presetBox().getSelectedId(), 0);
    EXPECT_EQ (harness.presetBox().getNumItems(), 2);
}

// The host may close the plug-in window while a dialog is open, or between the answer and
// its arrival: the dialogs go with the editor, and a late answer touches nothing.
TEST_F (PresetDialogWindowTest, DialogsAnsweredAfterTheEditorHasGoneDoNothing)
{
    const auto before = filesBelow (root);
    // Both dialogs go through the same two cases: closed while open, and answered but closed
    // before the answer arrives.
    const auto answers = {"SAV", "DEL"};

    for (const auto* button : answers)
    {
        SCOPED_TRACE (button);

        // Closed while open: the dialog goes too.
        auto* dialog = openDialog (button);
        ASSERT_NE (dialog, nullptr);
        Component::SafePointer<Component> watch (dialog);
        // Only the save dialog has a name field; for the delete dialog this is null and is
        // skipped.
        if (auto* name = dialog->getTextEditor ("name"))
            name->setText ("Late");
        harness.closeEditor();
        EXPECT_EQ (watch, nullptr);
        messagePump::runFor (50);
        EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        // Answered, then closed before the answer arrives.
        harness.openEditor();
        harness.show();
        dialog = openDialog (button);
        ASSERT_NE (dialog, nullptr);
        watch = dialog;
        if (auto* name = dialog->getTextEditor ("name"))
            name->setText ("Late");
        // The answer is given here but arrives later; closing the editor straight after must make
        // it touch nothing.
        dialog->exitModalState (1);
        harness.closeEditor();
        messagePump::runFor (50);
        EXPECT_EQ (watch, nullptr);

        EXPECT_EQ (filesBelow (root), before);
        EXPECT_EQ (library.getCurrentName(), "A");

        // Reopens the editor so the next button in the loop has a window to work in.
        harness.openEditor();
        harness.show();
    }
}

TEST_F (PresetDialogWindowTest, PopupChoiceLoadsAndAClosedBoxIgnoresIt)
{
    auto& box = harness.presetBox();
    // The popup is a modal component separate from the box; answer 3 is item ID 3, preset C, which
    // loads through the message loop.
    box.showPopup();
    auto* menu = frontModal<Component>();
    ASSERT_NE (menu, nullptr);
    EXPECT_NE (menu, &box);
    menu->exitModalState (3);
    messagePump::runUntil ([&] { return library.getCurrentName() == "C"; });
    EXPECT_EQ (library.getCurrentName(), "C");
    EXPECT_EQ (box.getText(), "C");
    EXPECT_FALSE (box.isPopupActive());

    // The window closes while the popup is open; the popup's answer finds no box.
    harness.presetBox().showPopup();
    menu = frontModal<Component>();
    ASSERT_NE (menu, nullptr);
    Component::SafePointer<Component> watch (menu);
    // As with the menu, the popup's late answer after the editor has gone must load nothing and
    // leave no modal component.
    harness.closeEditor();
    if (watch != nullptr)
        watch->exitModalState (1);
    messagePump::runFor (100);
    EXPECT_EQ (library.getCurrentName(), "C");
    EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
