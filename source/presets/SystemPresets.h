#pragma once

#include <juce_core/juce_core.h>

// The factory presets an installed package or archive puts in a shared data folder
// (brammolt/presets/Factory below $XDG_DATA_HOME, then each of $XDG_DATA_DIRS), brought
// into the user's own Factory folder, where the preset library lists them.
//
// A pristine copy of every file handed over is kept in a hidden folder beside them, so
// that later runs can tell the user's choices from ours: a delivered preset the user
// deleted stays deleted, one the user changed is theirs and stays as it is, and one left
// as delivered follows the installed version when it changes. Files of the user's that
// were never delivered are never touched.
class SystemPresets
{
public:
    // Source folders in order of precedence: a name found in an earlier one wins.
    explicit SystemPresets (juce::Array<juce::File> sourceFolders = installedFolders());

    static juce::Array<juce::File> installedFolders();

    void bringInto (const juce::File& factoryFolder) const;

    static constexpr auto pristineFolderName = ".delivered";

private:
    juce::Array<juce::File> sources;
};
