#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

// Every test run gets a HOME of its own, so that preset folders and anything else a
// plug-in writes below the user's folders never touch the real user's files, and no shared
// data folder, so that an installed package's presets never reach a test.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    namespace fs = std::filesystem;
    char pattern[] = "/tmp/brammolt-home-XXXXXX";
    const auto* home = mkdtemp (pattern);
    if (home == nullptr)
        return 1;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_DATA_HOME");
    setenv ("XDG_DATA_DIRS", (fs::path (home) / "no-shared-data").c_str(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    fs::remove_all (home, ignored);
    return result;
}
