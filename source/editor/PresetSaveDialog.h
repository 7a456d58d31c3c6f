#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "Save Preset" dialog. "Save" saves through the given function and closes the dialog
// only when the preset was written; otherwise a line inside the dialog says why (a name that
// cannot be a file, a full disk, a folder that cannot be written) and the dialog stays
// open, so nobody walks away believing a preset was saved.
class PresetSaveDialog final : public juce::AlertWindow
{
public:
    using Save = std::function<juce::Result (const juce::String& name)>;

    PresetSaveDialog (const juce::String& initialName, Save save, juce::Component* owner);

    // The name as typed, without white space at either end.
    juce::String getPresetName() const;

private:
    void trySave();

    Save save;
    juce::Label reasonLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveDialog)
};
