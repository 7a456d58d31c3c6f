#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Save Preset" dialog. "Save" closes it only for a name that can become a preset file;
// otherwise a line inside the dialog says why and the dialog stays open, so nobody walks
// away believing a preset was saved.
class PresetSaveDialog final : public juce::AlertWindow
{
public:
    PresetSaveDialog (const juce::String& initialName, juce::Component* owner);

    // The name as typed, without white space at either end.
    juce::String getPresetName() const;

private:
    void trySave();

    juce::Label reasonLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveDialog)
};
