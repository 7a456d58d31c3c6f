#include "JackFirst.h"

namespace
{
// Where the framework's standalone holder keeps the device manager's state.
constexpr auto audioSetupKey = "audioSetup";

// A running server's default ports as the device manager's saved state, or nothing when no
// server runs (the scan never starts one).
std::unique_ptr<juce::XmlElement> runningJackSetup()
{
    const std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return nullptr;
    jack->scanForDevices();
    const auto outputs = jack->getDeviceNames (false);
    const auto inputs = jack->getDeviceNames (true);
    if (outputs.isEmpty() && inputs.isEmpty())
        return nullptr;

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", jack->getTypeName());
    setup->setAttribute ("audioOutputDeviceName", outputs[jack->getDefaultDeviceIndex (false)]);
    setup->setAttribute ("audioInputDeviceName", inputs[jack->getDefaultDeviceIndex (true)]);
    return setup;
}
} // namespace

JackFirst::JackFirst (juce::PropertySet& settingsToRead)
    : settings (settingsToRead)
    , previousFallback (settingsToRead.getFallbackPropertySet())
{
    if (settings.getXmlValue (audioSetupKey) != nullptr)
        return;
    const auto setup = runningJackSetup();
    if (setup == nullptr)
        return;

    // The holder saves an empty value when no device was ever chosen; it would hide the offer.
    settings.removeValue (audioSetupKey);
    offer.setValue (audioSetupKey, setup.get());
    offer.setFallbackPropertySet (previousFallback);
    settings.setFallbackPropertySet (&offer);
    offered = true;
}

JackFirst::~JackFirst()
{
    settings.setFallbackPropertySet (previousFallback);
}

void JackFirst::fallBackIfNothingOpened (juce::AudioDeviceManager& devices) const
{
    if (!offered || devices.getCurrentAudioDevice() != nullptr)
        return;
    for (const auto* type : devices.getAvailableDeviceTypes())
    {
        if (!type->getDeviceNames (false).isEmpty())
        {
            devices.setCurrentAudioDeviceType (type->getTypeName(), false);
            if (devices.getCurrentAudioDevice() != nullptr)
                return;
        }
    }
}
