#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

// Points HOME at a fresh, empty folder for as long as it lives, so that the preset library
// works on throw-away files, then puts the previous HOME back and removes the folder.
// $XDG_CONFIG_HOME is cleared meanwhile: the caller's would move the library out of the HOME.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;
        if (const auto* config = std::getenv ("XDG_CONFIG_HOME"))
            previousConfigHome = config;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfigHome);
        folder.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File& path() const { return folder; }

    // Where the preset files of a Linux user live, spelled out rather than asked of the library.
    juce::File presetRoot() const { return folder.getChildFile (".config/Audio/Presets/Quillfen/Brammolt"); }

private:
    static void restore (const char* variable, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (variable, value->c_str(), 1);
        else
            unsetenv (variable);
    }

    std::optional<std::string> previousHome;
    std::optional<std::string> previousConfigHome;
    // The process id keeps test processes that CTest runs side by side from picking one folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brammolt-test-home-" + juce::String (getpid()), {}, false) };
};
