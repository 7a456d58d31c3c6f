// A run stopped by a signal while files are in flight: what it leaves behind, what it says,
// and what a later run over the same folder makes of it.

#include "RenderToolFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// The tool started in the background, its console going to a file, so that it can be
// signalled in the middle of a run.
class BackgroundRun
{
public:
    BackgroundRun (const juce::StringArray& arguments, const juce::File& console)
    {
        std::vector<std::string> texts{renderTool().getFullPathName().toStdString()};
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, console.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~BackgroundRun()
    {
        if (pid > 0 && !status.has_value())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    BackgroundRun (const BackgroundRun&) = delete;
    BackgroundRun& operator= (const BackgroundRun&) = delete;

    bool isRunning() const { return pid > 0 && !status.has_value(); }

    // Sends the signal and waits for the process to end; its wait status.
    std::optional<int> endWith (int signal)
    {
        kill (pid, signal);
        const auto deadline = Clock::now() + std::chrono::seconds (30);
        while (Clock::now() < deadline)
        {
            int waitStatus = 0;
            if (waitpid (pid, &waitStatus, WNOHANG) == pid)
                return status = waitStatus;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return std::nullopt;
    }

private:
    pid_t pid = -1;
    std::optional<int> status;
};

juce::Array<juce::File> partialFilesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.partial");
}

// Waits until the run has a file in flight in the folder.
bool waitForPartialFile (const juce::File& folder)
{
    const auto deadline = Clock::now() + std::chrono::seconds (30);
    while (partialFilesIn (folder).isEmpty())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST_F (RenderTool, ASignalStopsTheRunRemovesTheFilesInFlightAndSetsTheStatus)
{
    file ("loops").createDirectory();
    for (const auto* name : {"loops/a.wav", "loops/b.wav", "loops/c.wav"})
        writeAudio (name, glide (48000.0, 0.2, 2, 0.5f), 48000.0);
    const auto inputs = namesIn (file ("loops"));

    struct Case
    {
        int signal;
        const char* name;
        int status;
    };
    const Case cases[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};

    for (const auto& [signal, name, status] : cases)
    {
        SCOPED_TRACE (name);
        file ("out").deleteRecursively();

        // Ten minutes of tail make every file long enough to be caught in flight.
        BackgroundRun run ({file ("loops").getFullPathName(), "-o", file ("out").getFullPathName() + "/", "--tail",
                            "600", "--jobs", "2"},
                           file ("console.txt"));
        ASSERT_TRUE (run.isRunning());
        ASSERT_TRUE (waitForPartialFile (file ("out")));

        const auto ended = run.endWith (signal);
        ASSERT_TRUE (ended.has_value()) << "the run did not end";
        ASSERT_TRUE (WIFEXITED (*ended)) << "killed by signal " << WTERMSIG (*ended);
        EXPECT_EQ (WEXITSTATUS (*ended), status);

        const auto console = file ("console.txt").loadFileAsString().trim();
        EXPECT_FALSE (console.containsChar ('\n')) << console;
        EXPECT_TRUE (console.startsWith ("brammolt-render: interrupted by " + juce::String (name))) << console;

        // No temporary file is left, and none of the long renders got as far as its target.
        EXPECT_EQ (namesIn (file ("out")), juce::StringArray()) << console;
        EXPECT_EQ (namesIn (file ("loops")), inputs);
    }
}

TEST_F (RenderTool, WhatAKilledRunLeavesIsNeverTakenForAnInput)
{
    file ("loops").createDirectory();
    for (const auto* name : {"loops/a.wav", "loops/b.wav"})
        writeAudio (name, glide (48000.0, 0.2, 2, 0.5f), 48000.0);

    // Results beside the inputs: a run killed outright leaves its temporary file there.
    {
        BackgroundRun killed ({file ("loops").getFullPathName(), "--tail", "600", "--jobs", "1"}, file ("console.txt"));
        ASSERT_TRUE (waitForPartialFile (file ("loops")));
        ASSERT_TRUE (killed.endWith (SIGKILL).has_value());
    }
    const auto leftOver = partialFilesIn (file ("loops"));
    ASSERT_EQ (leftOver.size(), 1);

    const auto result = run ({"@loops", "--set", "DryWet=0"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 2 of 2 files")) << result.output;
    juce::StringArray expected{"a.wav", "a.brammolt.wav", "b.wav", "b.brammolt.wav", leftOver[0].getFileName()};
    expected.sort (false);
    EXPECT_EQ (namesIn (file ("loops")), expected);
}
