#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The framework opens the first device type that offers a device, and it lists ALSA before
// JACK: with a JACK server holding the sound card, ALSA's default would fail or go around it.
// While this lives, settings that hold no audio setup of their own read as if they named a
// running JACK server's ports, so the standalone holder opens JACK. Saved settings still win:
// the offer is only the settings' fallback. With no server running nothing changes.
class JackFirst
{
public:
    explicit JackFirst (juce::PropertySet& settingsToRead);
    ~JackFirst();

    JackFirst (const JackFirst&) = delete;
    JackFirst& operator= (const JackFirst&) = delete;

    // For when the server refused us after all: the framework's own choice then.
    void fallBackIfNothingOpened (juce::AudioDeviceManager& devices) const;

private:
    juce::PropertySet& settings;
    juce::PropertySet* previousFallback;
    juce::PropertySet offer;
    bool offered = false;
};
