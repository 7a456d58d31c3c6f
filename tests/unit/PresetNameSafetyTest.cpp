/*
 * Checks that a preset name or folder cannot steer a save or delete outside its folder under the
 * preset root. Each test builds a temporary home, plants files where an escaping path would land,
 * and compares the whole file tree and the library's described state before and after. Refused
 * inputs include dot and dot-dot names, separators of either kind, absolute paths, drive-like
 * prefixes, blank names and control characters. Ordinary names containing dots, spaces or
 * non-ASCII text must still map to exactly name.shd inside the named folder.
 */
#include "helpers/PresetFiles.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
// Files where a save or delete that escaped the preset folders would land.
void plantVictims (const TemporaryHome& home)
{
    // These are one file in the home itself, one beside the preset root, and a real Factory preset
    // that a misdirected delete could remove.
    writePreset (home.path().getChildFile ("Escape.shd"), "outside");
    writePreset (home.presetRoot().getParentDirectory().getChildFile ("Escape.shd"), "outside");
    writePreset (home.presetRoot().getChildFile ("Factory/Keep.shd"), presetText ({ { "Drive", "2" } }));
}
} // namespace

// Drive is moved first, so the library is modified and a save that went through would clear that
// flag. Every attempt must leave the files, the described state and the flag as they were.
TEST (PresetNameSafety, UnsafeNamesAndFoldersAreRefusedWithoutTouchingAnything)
{
    TemporaryHome home;
    plantVictims (home);
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    setValue (processor, "Drive", 5.0f);

    const auto files = filesBelow (home.path());
    const auto current = describe (library);

    // Absolute paths point into the temporary home, so that even a failing run writes nothing
    // outside it. A juce::String ends at its first NUL, so no name can carry one; the other control
    // characters stand for it.
    const std::pair<juce::String, juce::String> attempts[] = {
        { "../Escape", "User" },
        { "../../Escape", "User" },
        { "..", "User" },
        { ".", "User" },
        { "...", "User" },
        { "   ", "User" },
        { " . .", "User" },
        { "a/b", "User" },
        { home.path().getChildFile ("Escape").getFullPathName(), "User" },
        { "..\\..\\Escape", "User" },
        { "C:Escape", "User" },
        { "tab\there", "User" },
        { "line\nbreak", "User" },
        { "bell\x07", "User" },
        { "del\x7f", "User" },
        { juce::String::fromUTF8 ("next\xc2\x85line"), "User" },
        { "Escape", ".." },
        { "Escape", "../.." },
        { "Escape", "." },
        { "Escape", "" },
        { "Escape", "  " },
        { "Escape", "User/.." },
        { "Escape", home.path().getFullPathName() },
        { "Escape", "Us\ter" },
    };

    for (const auto& [name, folder] : attempts)
    {
        SCOPED_TRACE ((name + " in " + folder).toStdString());
        library.savePreset (name, folder);
        EXPECT_EQ (filesBelow (home.path()), files);
        EXPECT_EQ (describe (library), current);
        EXPECT_TRUE (library.isModified());
    }
}

// Inner, doubled and trailing dots, surrounding spaces, non-ASCII letters and folders with spaces
// or accents are all kept verbatim. The file is name.shd in that folder, and the new entry becomes
// current with that exact name and folder.
TEST (PresetNameSafety, OrdinaryNamesMapToTheirFileInTheFolder)
{
    TemporaryHome home;
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    const std::pair<juce::String, juce::String> saves[] = {
        { "Bass Heavy", "User" },
        { "Kick.Loop", "User" },
        { "a..b", "User" },
        { "ends with a dot.", "User" },
        { " padded ", "User" },
        { juce::String::fromUTF8 ("Ünïcödé ベース"), "User" },
        { "Pad", "My Bank" },
        { "Pad", juce::String::fromUTF8 ("Bänk") },
    };

    for (const auto& [name, folder] : saves)
    {
        SCOPED_TRACE ((name + " in " + folder).toStdString());
        library.savePreset (name, folder);
        EXPECT_TRUE (home.presetRoot().getChildFile (folder).getChildFile (name + ".shd").existsAsFile());
        ASSERT_GE (library.getCurrentIndex(), 0);
        EXPECT_EQ (library.getEntries()[library.getCurrentIndex()].name, name);
        EXPECT_EQ (library.getEntries()[library.getCurrentIndex()].folder, folder);
    }
}

// A restored state can name a traversal path as the current preset. No entry matches it, so the
// index is -1, and neither a delete nor a save fed those same values may change any file.
TEST (PresetNameSafety, RestoredHostileNameCannotDeleteOrOverwrite)
{
    TemporaryHome home;
    plantVictims (home);
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    const auto files = filesBelow (home.path());

    restore (processor, blockOf (R"(<BrammoltV2 currentPresetName="../../../Escape" currentPresetFolder=".."/>)"));
    ASSERT_EQ (library.getCurrentName(), "../../../Escape");
    EXPECT_EQ (library.getCurrentIndex(), -1);

    library.deleteCurrentPreset();
    library.savePreset (library.getCurrentName(), library.getCurrentFolder());
    EXPECT_EQ (filesBelow (home.path()), files);
}
