#pragma once

#include "presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset selector. Its own item list is flat (item ID = entry index + 1); the popup it
// shows groups the presets into one sub-menu per folder.
class PresetComboBox : public juce::ComboBox
{
public:
    PresetComboBox();
    ~PresetComboBox() override;

    // The list shown in the popup (read in place, not owned) and the look-and-feel given to
    // the popup; either may be null.
    void setPresetSource (const juce::Array<PresetEntry>* entries, juce::LookAndFeel* menuLaf) noexcept;

    // The folder-grouped menu for the present entries, with the selected preset ticked.
    juce::PopupMenu createFolderMenu() const;

    void showPopup() override;

private:
    const juce::Array<PresetEntry>* presetEntries = nullptr;
    juce::LookAndFeel* menuLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
