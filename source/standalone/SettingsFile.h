#pragma once

#include <juce_core/juce_core.h>

// The application keeps its audio setup and the plug-in's state in the framework's settings
// file, which the framework reads with its own XML parser. A damaged or hand-edited file could
// stall that parser, so the file is read here first, through the strict reader, and left
// holding only the values the application knows, written as the framework writes them. A file
// that cannot be read is kept beside it (NAME.refused), never deleted.
struct SettingsFile
{
    // What became of the file: `problem` is empty when it was absent or taken, else one line
    // for the person starting the application. `usable` is false when a refused file could
    // not be moved aside, so it must not be opened at all.
    struct Check
    {
        juce::String problem;
        bool usable = true;
    };

    static Check prepare (const juce::File& file);

    // Far above a settings file's few kilobytes (a device setup and one state in base64).
    static constexpr juce::int64 maximumBytes = 512 * 1024;
};
