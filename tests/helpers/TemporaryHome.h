#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

// Points HOME at a fresh, empty folder for as long as it lives, so that the preset library
// works on throw-away files, then puts the previous HOME back and removes the folder.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome.has_value())
            setenv ("HOME", previousHome->c_str(), 1);
        else
            unsetenv ("HOME");
        folder.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File& path() const { return folder; }

    // Where the preset files of a Linux user live, spelled out rather than asked of the library.
    juce::File presetRoot() const { return folder.getChildFile (".config/Audio/Presets/Quillfen/Brammolt"); }

private:
    std::optional<std::string> previousHome;
    // The process id keeps test processes that CTest runs side by side from picking one folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brammolt-test-home-" + juce::String (getpid()), {}, false) };
};
