/*
 * Shows which audio device is open, with its sample rate and buffer size, or a warning shade when
 * none is, beside a button that runs the given settings callback. Device manager broadcasts and
 * changes to the muted value both go to update(), which rewrites the label, sets noDevice and
 * repaints. paint chooses the background from noDevice, so update() runs in the constructor before
 * any broadcast arrives.
 */
#include "DeviceStatusBar.h"

#include "lookandfeel/Palette.h"

namespace
{
// The warning shade behind "no audio device", far enough from the editor's greys to be seen.
const juce::Colour noDeviceBackground{0xff5a3a00};
} // namespace

DeviceStatusBar::DeviceStatusBar (juce::AudioDeviceManager& deviceManager, juce::Value& inputMuted,
                                  std::function<void()> openSettings)
    : devices (deviceManager)
{
    // Refers to the caller's Value, so muting it elsewhere reaches valueChanged here.
    muted.referTo (inputMuted);
    muted.addListener (this);
    status.setColour (juce::Label::textColourId, Palette::textBright);
    status.setFont (juce::FontOptions (13.0f));
    addAndMakeVisible (status);
    settings.onClick = std::move (openSettings);
    addAndMakeVisible (settings);
    devices.addChangeListener (this);
    update();
}

DeviceStatusBar::~DeviceStatusBar()
{
    // The manager is held by reference, not owned, so the listener must be removed before this
    // object goes.
    devices.removeChangeListener (this);
}

void DeviceStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (noDevice ? noDeviceBackground : Palette::titleBar);
    g.setColour (Palette::outline);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, static_cast<float> (getWidth()));
}

void DeviceStatusBar::resized()
{
    auto area = getLocalBounds().reduced (6, 3);
    settings.setBounds (area.removeFromRight (170));
    status.setBounds (area);
}

void DeviceStatusBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void DeviceStatusBar::valueChanged (juce::Value&)
{
    update();
}

void DeviceStatusBar::update()
{
    auto* device = devices.getCurrentAudioDevice();
    noDevice = device == nullptr;

    if (noDevice)
    {
        status.setText ("No audio device available: connect one and choose it in the settings",
                        juce::dontSendNotification);
    }
    else
    {
        // A rate of 47999.6 rounds to "48000 Hz".
        auto text = device->getTypeName() + ": " + device->getName() + ", " +
                    juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, " +
                    juce::String (device->getCurrentBufferSizeSamples()) + " samples";
        if (static_cast<bool> (muted.getValue()))
            text << ", input muted against feedback";
        status.setText (text, juce::dontSendNotification);
    }
    // Needed even when the text is unchanged, because the background follows noDevice.
    repaint();
}
