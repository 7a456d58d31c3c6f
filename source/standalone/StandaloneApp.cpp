#include "JackFirst.h"
#include "SettingsFile.h"
#include "StandaloneWindow.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <optional>

namespace
{
// A desktop session or a service manager ends the application with SIGTERM, a terminal with
// Ctrl+C (SIGINT) or by hanging up (SIGHUP); each must leave the same settings file behind as
// closing the window does. The handler only raises a flag.
std::atomic<bool> terminationRequested{false};
static_assert (std::atomic<bool>::is_always_lock_free);

void requestTermination (int)
{
    terminationRequested.store (true);
}

void handleTerminationOnTheMessageThread()
{
    struct sigaction action
    {
    };
    action.sa_handler = requestTermination;
    sigemptyset (&action.sa_mask);
    for (const auto signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction (signal, &action, nullptr);
}

// Writes the plug-in's state to the settings file once it has stayed the same for a couple of
// seconds after a change, so that a crash or a kill loses no more than the last moments. It
// looks at the whole state block, so a preset, a parameter or the window's size all count.
class SettledStateSaver final : private juce::Timer
{
public:
    SettledStateSaver (juce::StandalonePluginHolder& holderToSave, juce::PropertiesFile& settingsFile)
        : holder (holderToSave)
        , settings (settingsFile)
        , saved (currentState())
        , latest (saved)
    {
        startTimer (pollMilliseconds);
    }

    ~SettledStateSaver() override { stopTimer(); }

private:
    static constexpr int pollMilliseconds = 500;
    static constexpr int pollsToSettle = 4;

    juce::MemoryBlock currentState() const
    {
        juce::MemoryBlock state;
        if (holder.processor != nullptr)
            holder.processor->getStateInformation (state);
        return state;
    }

    void timerCallback() override
    {
        auto state = currentState();
        if (state != latest)
        {
            latest = std::move (state);
            unchangedPolls = 0;
            return;
        }
        if (latest == saved || ++unchangedPolls < pollsToSettle)
            return;

        holder.savePluginState();
        settings.saveIfNeeded();
        saved = latest;
    }

    juce::StandalonePluginHolder& holder;
    juce::PropertiesFile& settings;
    juce::MemoryBlock saved;
    juce::MemoryBlock latest;
    int unchangedPolls = 0;
};
} // namespace

// Brammolt as a desktop application: the plug-in with its editor, on the ALSA or JACK device
// chosen in the settings (a running JACK server when there are none), listening to every MIDI
// input. It starts, and stays usable, with no audio device at all.
class BrammoltStandaloneApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    BrammoltStandaloneApp() = default;

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        handleTerminationOnTheMessageThread();
        startTimer (50);

        settings = openSettings();
        const JackFirst jackFirst (*settings);
        auto holder = std::make_unique<juce::StandalonePluginHolder> (
            settings.get(), false, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
            true);
        jackFirst.fallBackIfNothingOpened (holder->deviceManager);
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            headlessHolder = std::move (holder);
        }
        else
        {
            window = std::make_unique<StandaloneWindow> (getApplicationName(), std::move (holder));
            window->setVisible (true);
        }
        stateSaver.emplace (*currentHolder(), *settings);
        if (settingsProblem.isNotEmpty() && window != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Settings not read",
                                                    settingsProblem, {}, window.get());
    }

    void shutdown() override
    {
        stopTimer();
        stateSaver.reset();
        headlessHolder.reset();
        window.reset();
        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (auto* holder = currentHolder())
            holder->savePluginState();

        // An open settings dialog closes first.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] { juce::JUCEApplicationBase::getInstance()->systemRequestedQuit(); });
        else
            quit();
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        if (terminationRequested.exchange (false))
            systemRequestedQuit();
    }

    // JUCE's standard settings file for standalone plug-ins, ~/.config/Brammolt.settings, once
    // it holds nothing the framework's parser could stall on; kept in memory only when a
    // refused file is in the way.
    std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        const auto file = options.getDefaultFile();

        const auto check = SettingsFile::prepare (file);
        settingsProblem = check.problem;
        if (settingsProblem.isNotEmpty())
            std::cerr << settingsProblem << std::endl;
        return std::make_unique<juce::PropertiesFile> (check.usable ? file : juce::File(), options);
    }

    juce::StandalonePluginHolder* currentHolder()
    {
        if (window != nullptr)
            return &window->getPluginHolder();
        return headlessHolder.get();
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    juce::String settingsProblem;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> headlessHolder;
    std::optional<SettledStateSaver> stateSaver;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new BrammoltStandaloneApp();
}
