// Many files in one call: outputs named after their inputs, failures reported per file, and
// collisions refused before anything is written.

#include "RenderToolFixture.h"

#include <gtest/gtest.h>

namespace
{
// Only lines that carry the tool's "brammolt-render: " prefix count as errors, so summary and
// progress lines are ignored.
juce::StringArray errorLines (const juce::String& console)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (console))
        if (line.startsWith ("brammolt-render: "))
            lines.add (line);
    return lines;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());
    // The sort is case-sensitive and gives a stable order, so the listing can be compared with a
    // fixed array whatever order the file system returns.
    names.sort (false);
    return names;
}
} // namespace

TEST_F (RenderTool, BatchWritesEachInputsResultAndReportsTheFilesThatFail)
{
    // The inputs are two valid files at different rates and channel counts, a WAV made of random
    // bytes, and a text file.
    file ("loops").createDirectory();
    writeAudio ("loops/kick.wav", glide (48000.0, 0.5, 2, 0.6f), 48000.0);
    writeAudio ("loops/pad.flac", glide (44100.0, 0.7, 1, 0.5f), 44100.0);
    juce::MemoryBlock noise (4096);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
    file ("loops/broken.wav").replaceWithData (noise.getData(), noise.getSize());
    file ("loops/notes.txt").replaceWithText ("not audio");

    // Three files named one by one, and the same three through their folder.
    const juce::StringArray inputs[] = { { "@loops/kick.wav", "@loops/broken.wav", "@loops/pad.flac" }, { "@loops" } };
    for (const auto& named : inputs)
    {
        SCOPED_TRACE (named.joinIntoString (" "));
        // The output folder is removed on each pass, so the folder form is checked against an
        // empty folder too.
        file ("out").deleteRecursively();
        auto arguments = named;
        // With `DryWet=0` the rendered audio should match its input, and two jobs run the files in
        // parallel.
        arguments.addArray ({ "-o", "@out/", "--set", "DryWet=0", "--jobs", "2" });
        const auto result = run (arguments);

        // Exit code 2 means some files failed while others were written.
        EXPECT_EQ (result.exitCode, 2) << result.output;
        const auto errors = errorLines (result.output);
        // Through the folder, notes.txt draws no error and is not counted among the three files,
        // so non-audio files in a folder are passed over.
        ASSERT_EQ (errors.size(), 1) << result.output;
        EXPECT_TRUE (errors[0].contains ("broken.wav is not a readable WAV, AIFF or FLAC file")) << errors[0];

        // Nothing is left of the failed file, not even a temporary one.
        EXPECT_EQ (namesIn (file ("out")), juce::StringArray ({ "kick.wav", "pad.wav" }));
        for (const auto* name : { "kick", "pad" })
        {
            // The source is found by base name with any extension, because pad was written as
            // FLAC.
            const auto source = readAudio (file ("loops").findChildFiles (juce::File::findFiles, false, juce::String (name) + ".*")[0]);
            const auto rendered = readAudio (file ("out/" + juce::String (name) + ".wav"));
            // The output keeps its input's rate, 44100 for pad and 48000 for kick.
            EXPECT_EQ (rendered.sampleRate, source.sampleRate) << name;
            ASSERT_EQ (rendered.samples.getNumSamples(), source.samples.getNumSamples()) << name;
            // A difference below 1e-6 shows that the dry path passes the input through unchanged.
            EXPECT_LT (largestDifference (rendered.samples, source.samples, 0, source.samples.getNumSamples()), 1.0e-6f)
                << name;
        }

        // The table closing the batch has a row per rendered file and the count of failures.
        for (const auto* row : { "kick.wav", "pad.wav" })
            EXPECT_TRUE (result.output.contains (row)) << result.output;
        EXPECT_TRUE (result.output.contains ("rendered 2 of 3 files (1 failed)")) << result.output;
    }

    // One input into an existing folder lands inside it, a line of its own saying so.
    const auto single = run ({ "@loops/kick.wav", "-o", "@out" });
    // An existing folder named without a trailing slash is still treated as a folder.
    EXPECT_EQ (single.exitCode, 0) << single.output;
    EXPECT_TRUE (single.output.trim().startsWith ("wrote " + file ("out/kick.wav").getFullPathName())) << single.output;
}

TEST_F (RenderTool, CollidingOutputsAreRefusedBeforeAnythingIsWritten)
{
    file ("loops").createDirectory();
    for (const auto* name : { "loops/a.wav", "loops/a.flac", "loops/b.wav" })
        writeAudio (name, glide (48000.0, 0.2, 1, 0.5f), 48000.0);

    struct Case
    {
        // These arguments must be refused; `message` is text the refusal has to contain.
        juce::StringArray arguments;
        juce::String message;
    };
    // In order, the cases are: a.wav and a.flac both map to out/a.wav; with no -o, both map to
    // a.brammolt.wav beside the inputs; writing into the input folder would replace a.wav; several
    // inputs are given a single existing file as output; and --png names one of the inputs.
    const Case cases[] = {
        { { "@loops/a.wav", "@loops/a.flac", "-o", "@out/" },
          "refusing to write two results to " + file ("out/a.wav").getFullPathName() + " (from a.wav and a.flac)" },
        { { "@loops" }, "refusing to write two results to " + file ("loops/a.brammolt.wav").getFullPathName() },
        { { "@loops", "-o", "@loops" }, "refusing to overwrite the input " + file ("loops/a.wav").getFullPathName() },
        { { "@loops/a.wav", "@loops/b.wav", "-o", "@loops/b.wav" }, "is a file; several inputs are written into a folder" },
        { { "@loops/a.wav", "@loops/b.wav", "-o", "@out/", "--png", "@loops/b.wav" }, "--png " },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.arguments.joinIntoString (" "));
        expectRefused (testCase.arguments, testCase.message);
    }
}

TEST_F (RenderTool, OneJobOrTwoGiveTheSameFiles)
{
    file ("loops").createDirectory();
    // The inputs vary rate, channel count, format and bit depth, so each reader and writer path
    // runs under both job counts.
    writeAudio ("loops/one.wav", glide (48000.0, 1.3, 2, 0.7f), 48000.0);
    writeAudio ("loops/two.wav", glide (44100.0, 0.6, 1, 0.9f, 60.0, 900.0), 44100.0);
    writeAudio ("loops/three.aiff", glide (48000.0, 0.9, 2, 0.4f, 300.0, 80.0), 48000.0, 16);
    writeAudio ("loops/four.flac", glide (96000.0, 0.4, 2, 0.8f), 96000.0);

    // The settings include a tempo, a tail and automation, so any state shared between jobs would
    // show up in the bytes.
    const juce::StringArray settings { "--set", "Drive=3", "--set", "Bit Depth=10", "--set", "Sync On=On",
                                       "--set", "Rate=1.5", "--bpm", "128", "--tail", "0.1",
                                       "--automate", "DryWet=0:0.2,1:1" };
    for (const auto* jobs : { "1", "2" })
    {
        auto arguments = juce::StringArray { "@loops", "-o", "@jobs" + juce::String (jobs) + "/", "--jobs", jobs };
        arguments.addArray (settings);
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }

    // Every output is a .wav file, whatever its input's format, so three.aiff and four.flac are
    // compared as three.wav and four.wav.
    for (const auto* name : { "one.wav", "two.wav", "three.wav", "four.wav" })
    {
        juce::MemoryBlock alone, together;
        ASSERT_TRUE (file ("jobs1").getChildFile (name).loadFileAsData (alone)) << name;
        ASSERT_TRUE (file ("jobs2").getChildFile (name).loadFileAsData (together)) << name;
        // The files must be identical byte for byte: the number of jobs may change timing but
        // never content.
        EXPECT_EQ (alone, together) << name;
    }
}
