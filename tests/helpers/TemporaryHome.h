#pragma once

#include "helpers/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

// Points HOME at a fresh, empty folder for as long as it lives, so that the preset library
// works on throw-away files, then puts the previous HOME back and removes the folder.
// $XDG_CONFIG_HOME is cleared meanwhile: the caller's would move the library out of the HOME.
class TemporaryHome
{
public:
    TemporaryHome() { folder.createDirectory(); }
    ~TemporaryHome() { folder.deleteRecursively(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File& path() const { return folder; }

    // Where the preset files of a Linux user live, spelled out rather than asked of the library.
    juce::File presetRoot() const { return folder.getChildFile (".config/Audio/Presets/Quillfen/Brammolt"); }

private:
    // The process id keeps test processes that CTest runs side by side from picking one folder.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brammolt-test-home-" + juce::String (getpid()), {}, false) };
    ScopedEnvironmentVariable home{"HOME", folder.getFullPathName().toStdString()};
    ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", std::nullopt};
};
