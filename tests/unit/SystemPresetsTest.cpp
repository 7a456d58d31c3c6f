/*
 * Tests SystemPresets, which copies installed Factory presets from a list of folders into the
 * user's Factory folder. The tests show that only .shd files are copied, that a repeat run changes
 * nothing, and that an upgrade replaces only copies left unchanged since delivery while keeping
 * user deletions and edits. An upgrade that cannot be written leaves every file as it was, and an
 * earlier folder wins over a later one. installedFolders comes from the home folder and
 * XDG_DATA_DIRS, and a new processor starts on the first factory preset. Pipes and device links in
 * the Factory folder are passed over without blocking. The fixture keeps both the installed folder
 * and the user folder inside one TemporaryHome.
 */
#include "presets/SystemPresets.h"
#include "helpers/FileSizeLimit.h"
#include "helpers/PresetFiles.h"
#include "helpers/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <optional>
#include <string>

namespace
{
// An installed preset folder and a user's Factory folder, both thrown away afterwards.
class SystemPresetsTest : public testing::Test
{
protected:
    // Writes a preset whose only value is Drive into the given installed folder and returns the
    // file.
    juce::File install (const char* fileName, const char* drive, const juce::File& folder) const
    {
        return writePreset (folder.getChildFile (fileName), presetText ({{"Drive", drive}}));
    }

    juce::File install (const char* fileName, const char* drive) const { return install (fileName, drive, system); }

    // Reads the user's copy, so tests can compare it with the installed text.
    juce::String userText (const char* fileName) const { return factory.getChildFile (fileName).loadFileAsString(); }

    void deliver() const { deliverFrom ({system}); }

    // Each run builds a new SystemPresets over the given folders, so nothing carries over between
    // calls except what is on disk.
    void deliverFrom (const juce::Array<juce::File>& folders) const { SystemPresets (folders).bringInto (factory); }

    TemporaryHome home;
    // Lives under the temporary home rather than a real system path, so the tests never touch
    // installed files.
    juce::File system = home.path().getChildFile ("usr/share/brammolt/presets/Factory");
    juce::File factory = home.presetRoot().getChildFile ("Factory");
};

// Points the shared data folders at a folder of the test's own while it lives.
struct ScopedDataDirs : ScopedEnvironmentVariable
{
    explicit ScopedDataDirs (const juce::File& folder)
        : ScopedEnvironmentVariable ("XDG_DATA_DIRS", folder.getFullPathName().toStdString())
    {
    }
};
} // namespace

TEST_F (SystemPresetsTest, FirstRunBringsEveryInstalledPresetAndARepeatChangesNothing)
{
    install ("A Clean Start.shd", "1");
    install ("Frozen Pad.shd", "2");
    // A non-.shd file in the installed folder must not be copied.
    writePreset (system.getChildFile ("README.txt"), "not a preset");

    deliver();
    EXPECT_EQ (userText ("A Clean Start.shd"), system.getChildFile ("A Clean Start.shd").loadFileAsString());
    EXPECT_EQ (userText ("Frozen Pad.shd"), system.getChildFile ("Frozen Pad.shd").loadFileAsString());
    EXPECT_FALSE (factory.getChildFile ("README.txt").exists());

    // Comparing the whole file tree catches any change on the repeat run, including to files the
    // copier keeps for itself.
    const auto afterFirst = filesBelow (factory);
    deliver();
    EXPECT_EQ (filesBelow (factory), afterFirst);
}

TEST_F (SystemPresetsTest, UpgradeReplacesUntouchedCopiesAndRespectsDeletedAndChangedOnes)
{
    // All four are delivered with Drive 1; the user then deletes one and edits another before the
    // upgrade to Drive 2 arrives.
    for (const auto* name : {"Deleted.shd", "Changed.shd", "Untouched.shd", "Same.shd"})
        install (name, "1");
    deliver();

    factory.getChildFile ("Deleted.shd").deleteFile();
    writePreset (factory.getChildFile ("Changed.shd"), presetText ({{"Drive", "9"}}));

    for (const auto* name : {"Deleted.shd", "Changed.shd", "Untouched.shd", "New.shd"})
        install (name, "2");
    deliver();

    EXPECT_FALSE (factory.getChildFile ("Deleted.shd").exists());
    EXPECT_EQ (userText ("Changed.shd"), presetText ({{"Drive", "9"}}));
    // Untouched matched what was delivered, so it takes the upgrade; Same was not reinstalled and
    // keeps Drive 1.
    EXPECT_EQ (userText ("Untouched.shd"), presetText ({{"Drive", "2"}}));
    EXPECT_EQ (userText ("Same.shd"), presetText ({{"Drive", "1"}}));
    EXPECT_EQ (userText ("New.shd"), presetText ({{"Drive", "2"}}));

    // The deletion outlives later runs too.
    deliver();
    EXPECT_FALSE (factory.getChildFile ("Deleted.shd").exists());
}

TEST_F (SystemPresetsTest, AnUpgradeThatCannotBeWrittenLeavesTheCopiesAsTheyWere)
{
    install ("Untouched.shd", "1");
    deliver();
    const auto delivered = filesBelow (factory);

    // The new version is larger than the disk has room for; the next run, with room, takes it.
    writePreset (system.getChildFile ("Untouched.shd"), presetText ({{"Drive", "2"}, {"Rate", "3"}}));
    {
        // Limits file size to the current copy's size, so the longer upgrade cannot be written;
        // the tree must stay exactly as it was delivered.
        const FileSizeLimit fullDisk (static_cast<rlim_t> (userText ("Untouched.shd").getNumBytesAsUTF8()));
        deliver();
    }
    EXPECT_EQ (filesBelow (factory), delivered);

    // Once the limit is lifted, the upgrade is taken, because the failed run recorded nothing as
    // delivered.
    deliver();
    EXPECT_EQ (userText ("Untouched.shd"), presetText ({{"Drive", "2"}, {"Rate", "3"}}));
}

TEST_F (SystemPresetsTest, FilesTheUserHadBeforeAreLeftAloneUnlessTheyMatchTheInstalledOnes)
{
    // Files outside the Factory folder are never touched.
    const auto users = writePreset (home.presetRoot().getChildFile ("User/Mine.shd"), presetText ({{"Drive", "4"}}));
    writePreset (factory.getChildFile ("Own.shd"), presetText ({{"Drive", "7"}}));
    // A copy made by hand before the package came: the same bytes, so it is taken as delivered.
    writePreset (factory.getChildFile ("Copied.shd"), presetText ({{"Drive", "1"}}));
    // Own differs from the installed text (Drive 7 against 1), so it is kept through both runs;
    // Copied is identical, so it is treated as delivered and upgraded.
    install ("Own.shd", "1");
    install ("Copied.shd", "1");
    deliver();

    EXPECT_EQ (userText ("Own.shd"), presetText ({{"Drive", "7"}}));
    EXPECT_EQ (users.loadFileAsString(), presetText ({{"Drive", "4"}}));

    install ("Own.shd", "2");
    install ("Copied.shd", "2");
    deliver();
    EXPECT_EQ (userText ("Own.shd"), presetText ({{"Drive", "7"}}));
    EXPECT_EQ (userText ("Copied.shd"), presetText ({{"Drive", "2"}}));
    EXPECT_EQ (users.loadFileAsString(), presetText ({{"Drive", "4"}}));
}

TEST_F (SystemPresetsTest, EarlierFolderWinsAndNoInstalledPresetsWritesNothing)
{
    const auto personal = home.path().getChildFile (".local/share/brammolt/presets/Factory");
    install ("Pad.shd", "3", personal);
    install ("Pad.shd", "1");
    install ("Only System.shd", "1");

    // With only a missing source folder, the user's Factory folder is not even created.
    deliverFrom ({home.path().getChildFile ("missing")});
    EXPECT_FALSE (factory.exists());

    // The personal folder comes first, so its Pad (Drive 3) wins, while a preset only in the later
    // folder is still delivered.
    deliverFrom ({personal, system});
    EXPECT_EQ (userText ("Pad.shd"), presetText ({{"Drive", "3"}}));
    EXPECT_EQ (userText ("Only System.shd"), presetText ({{"Drive", "1"}}));
}

TEST_F (SystemPresetsTest, InstalledFoldersFollowTheDataDirectoryVariables)
{
    // With XDG_DATA_DIRS holding one folder, the list is the home .local/share folder first and
    // then that folder, each followed by brammolt/presets/Factory.
    const ScopedDataDirs dataDirs (juce::File ("/opt/one"));
    const auto folders = SystemPresets::installedFolders();

    ASSERT_EQ (folders.size(), 2);
    EXPECT_EQ (folders[0], home.path().getChildFile (".local/share/brammolt/presets/Factory"));
    EXPECT_EQ (folders[1], juce::File ("/opt/one/brammolt/presets/Factory"));
}

TEST_F (SystemPresetsTest, NewInstanceOfASystemInstallStartsOnTheFirstFactoryPreset)
{
    const auto shared = home.path().getChildFile ("usr/share");
    install ("A Clean Start.shd", "1.5", shared.getChildFile ("brammolt/presets/Factory"));
    install ("Frozen Pad.shd", "3", shared.getChildFile ("brammolt/presets/Factory"));
    // Constructing the processor runs the delivery from these folders, so the library finds both
    // presets at startup.
    const ScopedDataDirs dataDirs (shared);

    BrammoltProcessor processor;
    const auto& library = processor.presetLibrary;

    ASSERT_EQ (library.getEntries().size(), 2);
    EXPECT_EQ (library.getCurrentFolder(), "Factory");
    EXPECT_EQ (library.getCurrentName(), "A Clean Start");
    // Drive at 1.5 shows the preset was applied, not only selected by name.
    EXPECT_FLOAT_EQ (valueOf (processor, "Drive"), 1.5f);
}

TEST_F (SystemPresetsTest, PipesAndDeviceLinksInTheFactoryFolderAreLeftAloneWithoutBlocking)
{
    install ("Pipe.shd", "2");
    install ("Zero.shd", "3");
    // The pipe and the link are placed both in the Factory folder and in its .delivered folder, so
    // neither place may be read from.
    ASSERT_TRUE (factory.getChildFile (".delivered").createDirectory());
    for (const auto* folder : { "", ".delivered/" })
    {
        // Opening a FIFO for reading waits for a writer, so reading it would hang the run.
        ASSERT_EQ (mkfifo (factory.getChildFile (juce::String (folder) + "Pipe.shd").getFullPathName().toRawUTF8(), 0600), 0);
        // A link to /dev/zero never ends when read, so it must not be read as a preset.
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (factory.getChildFile (juce::String (folder) + "Zero.shd"), true));
    }

    deliver();

    // Both are still there unchanged, so the copier neither overwrote nor removed them.
    EXPECT_TRUE (std::filesystem::is_fifo (factory.getChildFile ("Pipe.shd").getFullPathName().toStdString()));
    EXPECT_TRUE (factory.getChildFile ("Zero.shd").isSymbolicLink());
}
