/*
 * Runs the "Save Preset" dialog. The library checks the typed and trimmed name before the save
 * function is called. A refusal or a failed save is shown on a line inside the dialog, and the
 * dialog leaves its modal state with result 1 only after a successful save.
 */
#include "editor/PresetSaveDialog.h"

#include "lookandfeel/Palette.h"
#include "presets/PresetLibrary.h"

using namespace juce;

namespace
{
constexpr auto nameField = "name";
} // namespace

PresetSaveDialog::PresetSaveDialog (const String& initialName, Save saveFunction, Component* owner)
    : AlertWindow ("Save Preset", "Enter a name for this preset:", MessageBoxIconType::NoIcon, owner)
    , save (std::move (saveFunction))
{
    addTextEditor (nameField, initialName, {}, false);

    // Empty until a name is refused; wide enough for the longest reason on one line.
    reasonLine.setSize (320, 18);
    reasonLine.setJustificationType (Justification::centredLeft);
    reasonLine.setColour (Label::textColourId, Palette::warm);
    addCustomComponent (&reasonLine);

    addButton ("Save", 1, KeyPress (KeyPress::returnKey));
    addButton ("Cancel", 0, KeyPress (KeyPress::escapeKey));

    // Return reaches "Save" through its shortcut, so both ways go through the check.
    getButton ("Save")->onClick = [this] { trySave(); };
    // Any edit clears a shown refusal, which may no longer apply to the new text.
    getTextEditor (nameField)->onTextChange = [this] { reasonLine.setText ({}, dontSendNotification); };
}

String PresetSaveDialog::getPresetName() const
{
    return getTextEditorContents (nameField).trim();
}

void PresetSaveDialog::trySave()
{
    const auto name = getPresetName();
    // An empty reason means the name is accepted. A failed save's message then takes its place on
    // the reason line.
    auto reason = PresetLibrary::whyUnusable (name);
    if (reason.isEmpty())
    {
        const auto saved = save (name);
        if (saved.wasOk())
        {
            exitModalState (1);
            return;
        }
        reason = saved.getErrorMessage();
    }

    reasonLine.setText (reason, dontSendNotification);
    // Focus goes back to the name field, so the user can correct the name and press Return again.
    getTextEditor (nameField)->grabKeyboardFocus();
}
