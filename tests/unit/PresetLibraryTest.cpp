/*
 * Unit tests for the processor's preset library. Each test gets a fresh temporary home from the
 * fixture, writes preset files under its preset root, and then builds a processor, whose library
 * has scanned that tree by the time it is used and has loaded the first entry. The tests cover
 * root choice and folder creation, listing order, which files load, per-parameter fallbacks, the
 * modified flag against the snapshot, saving, failed saves, deleting, stepping with wrap-around,
 * and setCurrentPreset. Files written after the processor exists are only seen after an explicit
 * rescanPresets.
 */
#include "helpers/FileSizeLimit.h"
#include "helpers/PresetFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Members are built in declaration order, so home exists before root reads its preset root. Each
// TEST_F gets new instances, so no files carry over between tests.
class PresetLibraryTest : public testing::Test
{
protected:
    // Only builds a path and never touches the disk. An empty fileName gives the folder itself,
    // which is how the Factory and User directories are checked.
    juce::File preset (const char* folder, const char* fileName) const
    {
        return root.getChildFile (folder).getChildFile (fileName);
    }

    TemporaryHome home;
    // This must stay declared after home, because it is initialised from home's preset root.
    juce::File root = home.presetRoot();
};
} // namespace

// With an empty home, building the processor creates Factory and User. It finds no entry, so the
// index stays -1, the display falls back to its unsaved label, the snapshot is empty, and Drive
// keeps 1.
TEST_F (PresetLibraryTest, FreshHomeGetsItsFoldersAndNoPreset)
{
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    EXPECT_EQ (PresetLibrary::getPresetRoot(), root);
    EXPECT_TRUE (preset ("Factory", "").isDirectory());
    EXPECT_TRUE (preset ("User", "").isDirectory());

    EXPECT_TRUE (library.getEntries().isEmpty());
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_EQ (library.presetDisplayName(), "-- unsaved --");
    EXPECT_TRUE (library.getSnapshot().isEmpty());
    EXPECT_FALSE (library.isModified());
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 1.0f);

    // Stepping and loading with no entries must be harmless: index 0 is out of range, so
    // loadPreset returns false and no index gets picked.
    library.previousPreset();
    library.nextPreset();
    EXPECT_FALSE (library.loadPreset (0));
    EXPECT_EQ (library.getCurrentIndex(), -1);
}

TEST_F (PresetLibraryTest, RootFollowsAnAbsoluteXdgConfigHome)
{
    const auto elsewhere = home.path().getChildFile ("elsewhere");
    // $XDG_CONFIG_HOME | where the library is
    const std::pair<juce::String, juce::File> cases[] = {
        { elsewhere.getFullPathName(), elsewhere.getChildFile ("Audio/Presets/Quillfen/Brammolt") },
        { "relative/config", root },
        { "", root },
    };
    // Only an absolute value moves the root, to that directory plus the fixed subpath. A relative
    // value or an empty value both fall back to the fixture's default root.
    for (const auto& [value, expected] : cases)
    {
        // The overwrite flag 1 replaces the earlier case's value, so each case sees only its own
        // setting.
        setenv ("XDG_CONFIG_HOME", value.toRawUTF8(), 1);
        EXPECT_EQ (PresetLibrary::getPresetRoot(), expected) << "XDG_CONFIG_HOME=" << value;
    }

    // The absolute value is left set before construction. This shows that the processor creates
    // User under the new root and makes nothing at the default one, which root.exists() confirms.
    setenv ("XDG_CONFIG_HOME", elsewhere.getFullPathName().toRawUTF8(), 1);
    BrammoltProcessor processor;
    EXPECT_TRUE (elsewhere.getChildFile ("Audio/Presets/Quillfen/Brammolt/User").isDirectory());
    EXPECT_FALSE (root.exists());
}

// A .shd file lying directly in the root is moved into Factory at startup, replacing the Factory
// file of the same name. Files without that extension stay where they are.
TEST_F (PresetLibraryTest, LooseRootPresetReplacesFactoryNamesakeAndLoadsFirst)
{
    writePreset (root.getChildFile ("Loose.shd"), presetText ({ { "Drive", "5" }, { "Chaos", "0.5" } }));
    writePreset (preset ("Factory", "Loose.shd"), presetText ({ { "Drive", "2" } }));
    writePreset (root.getChildFile ("Notes.txt"), "not a preset");

    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    EXPECT_FALSE (root.getChildFile ("Loose.shd").exists());
    EXPECT_TRUE (root.getChildFile ("Notes.txt").existsAsFile());

    // There is one entry, not two, because the moved file took the place of its Factory namesake.
    ASSERT_EQ (library.getEntries().size(), 1);
    EXPECT_EQ (library.getEntries()[0].folder, "Factory");
    EXPECT_EQ (library.getEntries()[0].name, "Loose");

    // A new instance starts from the first preset, which is the moved file's content.
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 5.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Chaos"), 0.5f);
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_EQ (library.getCurrentName(), "Loose");
    EXPECT_EQ (library.getCurrentFolder(), "Factory");
    // Right after the load, the snapshot equals the current normalised values, which is why
    // isModified starts false.
    EXPECT_EQ (library.getSnapshot(), normalisedValues (processor));
    EXPECT_FALSE (library.isModified());
}

TEST_F (PresetLibraryTest, ListsFoldersThenNamesIgnoringCase)
{
    const auto text = presetText ({ { "Drive", "2" } });
    for (const auto* path : { "Factory/beta.shd", "Factory/Alpha.shd", "Factory/gamma.shd", "Factory/Kick.Loop.shd",
                              "Factory/.shd", "Factory/delta.txt", "User/b.shd", "User/Sub/deep.shd", "zeta/y.shd",
                              "Demo/x.shd", "bank/a.shd" })
        writePreset (root.getChildFile (path), text);

    BrammoltProcessor processor;

    const std::pair<const char*, const char*> expected[] = {
        { "bank", "a" },          { "Demo", "x" },       { "Factory", ".shd" }, { "Factory", "Alpha" },
        { "Factory", "beta" },    { "Factory", "gamma" }, { "Factory", "Kick.Loop" }, { "User", "b" },
        { "zeta", "y" },
    };
    const auto& entries = processor.presetLibrary.getEntries();
    ASSERT_EQ (entries.size(), static_cast<int> (std::size (expected)));
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto [folder, name] = expected[i];
        SCOPED_TRACE (name);
        EXPECT_EQ (entries[i].folder, folder);
        EXPECT_EQ (entries[i].name, name);
        // A file called just .shd has nothing before the extension, so its entry keeps the whole
        // file name, and the expected path must not get a second extension.
        const auto fileName = juce::String (name) == ".shd" ? juce::String (".shd") : juce::String (name) + ".shd";
        EXPECT_EQ (entries[i].file, root.getChildFile (folder).getChildFile (fileName));
    }
}

// A loads at startup. B, whose root tag differs only in case, and C, which has three extra leading
// bytes, also load. D to H and the indices -1 and 8 are refused.
TEST_F (PresetLibraryTest, LoadAcceptsAnyCaseOfTheRootTagAndRefusesForeignFiles)
{
    // Writes exactly the bytes given, for the two files whose raw bytes the test sets directly.
    const auto writeBytes = [this] (const char* fileName, const std::string& bytes) {
        preset ("Factory", fileName).replaceWithData (bytes.data(), bytes.size());
    };
    writePreset (preset ("Factory", "A Good.shd"), presetText ({ { "Drive", "3" }, { "Rate", "2" } }));
    writePreset (preset ("Factory", "B Lower.shd"), presetText ({ { "Drive", "6" } }, "brammoltv2"));
    writeBytes ("C Marked.shd", "\xef\xbb\xbf" + presetText ({ { "Drive", "5" } }).toStdString());
    writePreset (preset ("Factory", "D Foreign.shd"), presetText ({ { "Drive", "7" } }, "OtherPlugin"));
    writePreset (preset ("Factory", "E Text.shd"), "Drive = 8");
    writePreset (preset ("Factory", "F Empty.shd"), "");
    writePreset (preset ("Factory", "G Nested.shd"),
                 "<BrammoltV2>" + juce::String::repeatedString ("<a>", 50000) + "</BrammoltV2>");
    writeBytes ("H Latin1.shd", "<BrammoltV2 presetName=\"Caf\xe9\"><PARAM id=\"Drive\" value=\"8\"/></BrammoltV2>");

    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    ASSERT_EQ (library.getCurrentName(), "A Good");

    ASSERT_TRUE (library.loadPreset (1));
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 6.0f);
    EXPECT_EQ (library.getCurrentName(), "B Lower");
    // Loading the lowercase-tagged file still leaves the processor state typed with the canonical
    // tag.
    EXPECT_EQ (processor.apvts.state.getType().toString(), "BrammoltV2");

    ASSERT_TRUE (library.loadPreset (2));
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 5.0f);

    // Return to A and then move Chaos, so the live values differ from the snapshot; a refused load
    // must leave both untouched.
    ASSERT_TRUE (library.loadPreset (0));
    setValue (processor, "Chaos", 0.75f);
    const auto values = normalisedValues (processor);
    const auto snapshot = library.getSnapshot();

    // Indices 3 to 7 are listed entries D to H that cannot be loaded; -1 and 8 fall outside the
    // eight entries. After each attempt, the index, name, values and snapshot must be as they were
    // before.
    for (const int index : { 3, 4, 5, 6, 7, -1, 8 })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (library.loadPreset (index));
        EXPECT_EQ (library.getCurrentIndex(), 0);
        EXPECT_EQ (library.getCurrentName(), "A Good");
        EXPECT_EQ (normalisedValues (processor), values);
        EXPECT_EQ (library.getSnapshot(), snapshot);
    }
}

// A partial preset is applied over hand-set values. Drive is absent from the file, so it keeps 4.
// Rate has no value attribute, BPM is nan and Trans is 1e300; none of these is usable, so each
// takes 1, 120 and 0. The Unknown id is ignored.
TEST_F (PresetLibraryTest, MissingParamKeepsItsValueAndParamWithoutUsableValueTakesDefault)
{
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    setValue (processor, "Drive", 4.0f);
    setValue (processor, "Rate", 5.0f);
    setValue (processor, "BPM", 90.0f);
    setValue (processor, "Trans", 0.5f);

    writePreset (preset ("User", "Partial.shd"), presetText ({ { "Rate", nullptr },
                                                               { "Chaos", "0.25" },
                                                               { "Unknown", "9" },
                                                               { "BPM", "nan" },
                                                               { "Trans", "1e300" } }));
    // The file was written after construction, so the entry list must be rebuilt before index 0
    // refers to it.
    library.rescanPresets();
    ASSERT_TRUE (library.loadPreset (0));

    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 4.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Rate"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Chaos"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (processor, "BPM"), 120.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Trans"), 0.0f);
}

// A real change to Drive sets the modified flag and moving it back clears it. Shifting one
// snapshot slot by 0.5e-6 is tolerated while 2e-6 counts, so the tolerance lies between the two.
TEST_F (PresetLibraryTest, ModifiedComparesWithTheSnapshotWithinTolerance)
{
    writePreset (preset ("Factory", "A.shd"), presetText ({ { "Drive", "3" } }));
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    ASSERT_FALSE (library.isModified());

    setValue (processor, "Drive", 3.5f);
    EXPECT_TRUE (library.isModified());
    setValue (processor, "Drive", 3.0f);
    EXPECT_FALSE (library.isModified());

    const auto loaded = library.getSnapshot();
    for (const auto& [offset, modified] : { std::pair { 0.5e-6f, false }, { -0.5e-6f, false }, { 2.0e-6f, true },
                                           { -2.0e-6f, true } })
    {
        SCOPED_TRACE (offset);
        auto shifted = loaded;
        // This perturbs the snapshot instead of a parameter, so only the comparison threshold is
        // under test.
        shifted.set (18, shifted[18] + offset);
        library.setSnapshot (shifted);
        EXPECT_EQ (library.isModified(), modified);
    }

    // With an empty snapshot there is nothing to compare with, so even a changed Drive does not
    // count as modified.
    library.setSnapshot ({});
    setValue (processor, "Drive", 5.0f);
    EXPECT_FALSE (library.isModified());
}

// An empty name writes nothing and selects nothing. Saving twice under one name overwrites one
// file, so User holds exactly one child. That child is the current entry, with a fresh snapshot
// and Drive 6 from the second save.
TEST_F (PresetLibraryTest, SaveWritesOneFileUnderTheNameAndMakesItCurrent)
{
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    // Files under the whole home are taken, so the empty-name save is shown to have written
    // nowhere at all.
    const auto untouched = filesBelow (home.path());
    library.savePreset ("", "User");
    EXPECT_EQ (filesBelow (home.path()), untouched);
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_TRUE (library.getCurrentName().isEmpty());

    setValue (processor, "Drive", 2.0f);
    library.savePreset ("Bass", "User");
    setValue (processor, "Drive", 6.0f);
    EXPECT_TRUE (library.isModified());
    library.savePreset ("Bass", "User");

    const auto file = preset ("User", "Bass.shd");
    EXPECT_EQ (preset ("User", "").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    ASSERT_EQ (library.getEntries().size(), 1);
    EXPECT_EQ (library.getEntries()[0].file, file);
    EXPECT_EQ (library.getCurrentIndex(), 0);
    EXPECT_EQ (library.getCurrentName(), "Bass");
    EXPECT_EQ (library.getCurrentFolder(), "User");
    EXPECT_FALSE (library.isModified());

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrammoltV2");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Bass");
    EXPECT_EQ (xml->getStringAttribute ("presetFolder"), "User");
    EXPECT_EQ (xml->getChildByAttribute ("id", "Drive")->getDoubleAttribute ("value"), 6.0);

    // Drive is moved away before the reload, so the 6 must come from the file.
    setValue (processor, "Drive", 1.0f);
    ASSERT_TRUE (library.loadPreset (0));
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 6.0f);
}

// Every failure must return a message that starts with the fixed prefix and has no line breaks.
// The file tree must stay identical, with no temporary or partial file, and C must stay current
// and still modified.
TEST_F (PresetLibraryTest, AFailedSaveSaysWhyAndChangesNothing)
{
    writePreset (preset ("User", "C.shd"), presetText ({{"Drive", "3"}}));
    // A regular file named Pads sits where the save would need to create a folder.
    writePreset (root.getChildFile ("Pads"), "a file where a folder would go");
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    ASSERT_EQ (library.getCurrentName(), "C");
    setValue (processor, "Drive", 6.0f);

    struct Case
    {
        const char* what;
        const char* name;
        const char* folder;
        // This is passed to FileSizeLimit for the duration of one save only. The two cases with 64
        // are the ones described as a full disk.
        rlim_t fileSizeLimit;
    };
    const Case cases[] = {
        {"a file in the way of the folder", "Lead", "Pads", RLIM_INFINITY},
        {"a full disk, over an existing preset", "C", "User", 64},
        {"a full disk, a new preset", "Lead", "User", 64},
    };
    const auto before = filesBelow (home.path());
    for (const auto& [what, name, folder, fileSizeLimit] : cases)
    {
        SCOPED_TRACE (what);
        // The lambda is invoked immediately, which confines the limit object to the save call. The
        // bindings are copied into init-captures because C++17 lambdas cannot capture structured
        // bindings directly.
        const auto saved = [&, name = name, folder = folder, fileSizeLimit = fileSizeLimit]
        {
            const FileSizeLimit limit (fileSizeLimit);
            return library.savePreset (name, folder);
        }();
        EXPECT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("Not saved: "));
        EXPECT_FALSE (saved.getErrorMessage().containsAnyOf ("\r\n"));
        EXPECT_EQ (filesBelow (home.path()), before) << "no temporary file left, no preset half-written";
        EXPECT_EQ (library.getCurrentName(), "C");
        EXPECT_EQ (library.getCurrentFolder(), "User");
        EXPECT_TRUE (library.isModified());
    }
}

TEST_F (PresetLibraryTest, ASaveIntoAReadOnlyFolderFailsAndChangesNothing)
{
    // Permission bits do not stop root, so for root the save would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root; the other failed saves cover it";

    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    const auto user = preset ("User", "");
    // Write permission on User is removed only for the save. It is restored before any expectation
    // runs, so a failing check still leaves the folder writable.
    chmod (user.getFullPathName().toRawUTF8(), 0555);
    const auto saved = library.savePreset ("Lead", "User");
    chmod (user.getFullPathName().toRawUTF8(), 0755);

    // The fixed prefix is followed by the system's text for the permission error.
    EXPECT_EQ (saved.getErrorMessage(), "Not saved: Permission denied");
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_TRUE (library.getCurrentName().isEmpty());
}

// Deleting the current User preset removes only that file and leaves one entry. It also clears the
// index, name, folder and snapshot. A second delete, with nothing current, must leave the Factory
// preset alone.
TEST_F (PresetLibraryTest, DeleteRemovesOnlyTheCurrentFile)
{
    writePreset (preset ("Factory", "Keep.shd"), presetText ({ { "Drive", "2" } }));
    writePreset (preset ("User", "Gone.shd"), presetText ({ { "Drive", "3" } }));
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    // Index 1 is User/Gone, because Factory sorts first.
    ASSERT_TRUE (library.loadPreset (1));

    library.deleteCurrentPreset();
    EXPECT_FALSE (preset ("User", "Gone.shd").exists());
    EXPECT_TRUE (preset ("Factory", "Keep.shd").existsAsFile());
    EXPECT_EQ (library.getEntries().size(), 1);
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_TRUE (library.getCurrentName().isEmpty());
    EXPECT_TRUE (library.getCurrentFolder().isEmpty());
    EXPECT_TRUE (library.getSnapshot().isEmpty());
    EXPECT_FALSE (library.isModified());

    library.deleteCurrentPreset();
    EXPECT_TRUE (preset ("Factory", "Keep.shd").existsAsFile());
}

// Each preset Pi stores Drive i+1, so Drive after a step identifies where it landed. From no
// preset (-1), previous goes to the last entry (4) and next to the first (0); from either end the
// step wraps around.
TEST_F (PresetLibraryTest, PreviousAndNextWrapAround)
{
    for (int i = 0; i < 5; ++i)
        writePreset (preset ("Factory", ("P" + juce::String (i) + ".shd").toRawUTF8()),
                     presetText ({ { "Drive", juce::String (i + 1).toRawUTF8() } }));
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    struct Step
    {
        int from;
        bool forward;
        int to;
    };
    for (const auto step : { Step { 0, false, 4 }, Step { -1, false, 4 }, Step { 3, false, 2 }, Step { 4, true, 0 },
                             Step { -1, true, 0 }, Step { 2, true, 3 } })
    {
        SCOPED_TRACE (juce::String (step.from) + (step.forward ? " next" : " previous"));
        // An empty name and folder match no entry, which gives index -1 without loading anything.
        if (step.from < 0)
            library.setCurrentPreset ({}, {});
        else
            library.loadPreset (step.from);
        ASSERT_EQ (library.getCurrentIndex(), step.from);

        step.forward ? library.nextPreset() : library.previousPreset();
        EXPECT_EQ (library.getCurrentIndex(), step.to);
        EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), static_cast<float> (step.to + 1));
    }
}

// setCurrentPreset only matches an entry by exact name and folder. It moves the index but changes
// neither the parameters, since Drive stays at P0's 2, nor the snapshot. A name that differs only
// in case finds nothing, but it is still shown.
TEST_F (PresetLibraryTest, SetCurrentPresetOnlyLooksUpTheEntry)
{
    writePreset (preset ("Factory", "P0.shd"), presetText ({ { "Drive", "2" } }));
    writePreset (preset ("Factory", "P1.shd"), presetText ({ { "Drive", "3" } }));
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;
    const auto snapshot = library.getSnapshot();

    library.setCurrentPreset ("P1", "Factory");
    EXPECT_EQ (library.getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 2.0f);
    EXPECT_EQ (library.getSnapshot(), snapshot);

    library.setCurrentPreset ("p1", "Factory");
    EXPECT_EQ (library.getCurrentIndex(), -1);
    EXPECT_EQ (library.presetDisplayName(), "p1");

    // A rescan keeps the current preset and finds it again once its file is there.
    writePreset (preset ("Factory", "p1.shd"), presetText ({}));
    library.rescanPresets();
    EXPECT_EQ (library.getCurrentName(), "p1");
    EXPECT_EQ (library.getEntries()[library.getCurrentIndex()].name, "p1");
}
