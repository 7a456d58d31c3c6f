#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The strip above the editor in the application's window: which audio device runs, or that
// none is available, and the button to the audio and MIDI settings. A player without a
// sound card sees why nothing sounds instead of a silent window.
class DeviceStatusBar final : public juce::Component, private juce::ChangeListener, private juce::Value::Listener
{
public:
    static constexpr int height = 28;

    DeviceStatusBar (juce::AudioDeviceManager& deviceManager, juce::Value& inputMuted,
                     std::function<void()> openSettings);
    ~DeviceStatusBar() override;

    // What the strip says, e.g. "ALSA: USB Audio, 48000 Hz, 256 samples".
    juce::String getStatusText() const { return status.getText(); }
    bool showsNoDevice() const { return noDevice; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;
    void update();

    juce::AudioDeviceManager& devices;
    juce::Value muted;
    juce::Label status;
    juce::TextButton settings{"Audio/MIDI Settings..."};
    bool noDevice = true;
};
