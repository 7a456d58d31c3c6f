#pragma once

#include "DeviceStatusBar.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The application's desktop window: the device strip above the plug-in's own editor. It owns
// the plug-in and its audio and MIDI devices through JUCE's standalone holder, which keeps
// them, and the plug-in's state, in the application's settings file.
class StandaloneWindow final : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> pluginHolder);
    ~StandaloneWindow() override;

    juce::StandalonePluginHolder& getPluginHolder() { return *holder; }

    void closeButtonPressed() override;

private:
    class Content;

    std::unique_ptr<juce::StandalonePluginHolder> holder;
};
