// The preset row of the editor: the selector, its step buttons and the save, overwrite,
// delete and reset actions with their dialogs.

#include "editor/BrammoltEditor.h"

#include "editor/PresetSaveDialog.h"
#include "plugin/BrammoltProcessor.h"

using namespace juce;

namespace
{
constexpr auto userFolder = "User";
} // namespace

void BrammoltEditor::refreshPresetList()
{
    const auto& library = processorRef.presetLibrary;
    const auto& entries = library.getEntries();

    presetBox.clear (dontSendNotification);
    for (int i = 0; i < entries.size(); ++i)
        if (const auto& name = entries.getReference (i).name; name.isNotEmpty())
            presetBox.addItem (name, i + 1);

    const auto index = library.getCurrentIndex();
    presetBox.setSelectedId (index >= 0 ? index + 1 : 0, dontSendNotification);
    presetModifiedShown = false;
}

void BrammoltEditor::updateModifiedMarker()
{
    auto& library = processorRef.presetLibrary;
    const auto modified = library.isModified();
    if (modified == presetModifiedShown)
        return;

    presetModifiedShown = modified;
    if (modified)
        presetBox.setText ("* " + library.presetDisplayName(), dontSendNotification);
    else
        refreshPresetList();
}

void BrammoltEditor::handlePresetChosen()
{
    if (const auto id = presetBox.getSelectedId(); id >= 1)
        processorRef.presetLibrary.loadPreset (id - 1);
}

void BrammoltEditor::stepPreset (bool forward)
{
    auto& library = processorRef.presetLibrary;
    if (!library.getEntries().isEmpty())
    {
        if (forward)
            library.nextPreset();
        else
            library.previousPreset();
    }

    refreshPresetList();
}

void BrammoltEditor::openSaveDialog()
{
    if (saveDialog != nullptr)
    {
        saveDialog->toFront (true);
        return;
    }

    // The editor deletes the dialog when it goes, so the dialog never outlives it.
    auto* dialog = new PresetSaveDialog (
        processorRef.presetLibrary.presetDisplayName(),
        [this] (const String& name) { return processorRef.presetLibrary.savePreset (name, userFolder); }, this);
    saveDialog = dialog;

    // The answer arrives asynchronously; by then the host may have closed the editor. The
    // dialog only answers "Save" once the preset was written.
    dialog->enterModalState (true,
                             ModalCallbackFunction::create (
                                 [safeEditor = SafePointer<BrammoltEditor> (this)] (int result)
                                 {
                                     if (result == 1 && safeEditor != nullptr)
                                         safeEditor->refreshPresetList();
                                 }),
                             true);
}

void BrammoltEditor::overwritePreset()
{
    auto& library = processorRef.presetLibrary;
    const auto name = library.presetDisplayName();
    if (name.isEmpty() || name == unsavedPresetName)
        return;

    const auto& folder = library.getCurrentFolder();
    if (const auto saved = library.savePreset (name, folder.isNotEmpty() ? folder : String (userFolder));
        saved.failed())
    {
        showSaveFailure (saved.getErrorMessage());
        return;
    }
    refreshPresetList();
}

void BrammoltEditor::showSaveFailure (const String& reason)
{
    // The preset keeps its modified marker: what is on disk is still the older version.
    delete saveFailureNotice.getComponent();
    auto* notice = new AlertWindow ("Preset Not Saved", reason, MessageBoxIconType::WarningIcon, this);
    notice->addButton ("OK", 0, KeyPress (KeyPress::returnKey), KeyPress (KeyPress::escapeKey));
    saveFailureNotice = notice;
    notice->enterModalState (true, nullptr, true);
}

void BrammoltEditor::openDeleteDialog()
{
    auto& library = processorRef.presetLibrary;
    if (library.getCurrentIndex() < 0)
        return;

    if (deleteDialog != nullptr)
    {
        deleteDialog->toFront (true);
        return;
    }

    auto* dialog = new AlertWindow ("Delete Preset", "Delete \"" + library.presetDisplayName() + "\"?",
                                    MessageBoxIconType::WarningIcon, this);
    dialog->addButton ("Delete", 1);
    dialog->addButton ("Cancel", 0);
    // No key confirms a deletion: a focused button would take Return as a click.
    for (int i = 0; i < dialog->getNumButtons(); ++i)
        dialog->getButton (i)->setWantsKeyboardFocus (false);
    deleteDialog = dialog;

    dialog->enterModalState (true,
                             ModalCallbackFunction::create (
                                 [safeEditor = SafePointer<BrammoltEditor> (this)] (int result)
                                 {
                                     if (result != 1 || safeEditor == nullptr)
                                         return;

                                     // The library may have moved on since the dialog opened.
                                     auto& current = safeEditor->processorRef.presetLibrary;
                                     if (isPositiveAndBelow (current.getCurrentIndex(), current.getEntries().size()))
                                         current.deleteCurrentPreset();
                                     safeEditor->refreshPresetList();
                                 }),
                             true);
}

void BrammoltEditor::forgetPreset()
{
    // A fresh tree without the preset's properties or any other children. Each parameter
    // gets its present value written out: the framework gives a parameter missing from a
    // replaced tree its default, which would change the sound.
    ValueTree fresh (valueTreeState.state.getType());
    for (const auto* id : ParameterIds::all)
        fresh.appendChild (
            ValueTree ("PARAM", {{"id", id}, {"value", valueTreeState.getRawParameterValue (id)->load()}}), nullptr);
    valueTreeState.replaceState (fresh);

    auto& library = processorRef.presetLibrary;
    library.setCurrentPreset ({}, {});
    library.setSnapshot ({});
    refreshPresetList();
}

void BrammoltEditor::dismissOpenDialogs()
{
    // Deleting a modal window cancels it: its callback still runs later, with result 0 and
    // without an editor to act on.
    for (auto* dialog : {saveDialog.getComponent(), deleteDialog.getComponent(), saveFailureNotice.getComponent()})
        delete dialog;
}
