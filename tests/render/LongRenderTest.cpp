// Memory does not grow with the length of what is rendered: twenty minutes of stereo audio
// (over 900 MB as the tool's input and output samples) go through a tool whose address
// space is capped at 512 MB. Release builds only: the sanitizers reserve far more.

#include "RenderToolFixture.h"

#include <gtest/gtest.h>

TEST_F (RenderTool, TwentyMinutesRenderWithinAFixedAddressSpace)
{
    constexpr auto rate = 48000.0;
    constexpr auto minutes = 20;
    constexpr auto addressSpaceKilobytes = 512 * 1024;

    // Ten seconds of a glide, written over and over.
    const auto piece = glide (rate, 10.0, 2, 0.7f);
    {
        auto stream = file ("long.wav").createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        for (int i = 0; i < minutes * 6; ++i)
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (piece, 0, piece.getNumSamples()));
    }

    // A shell sets the limit for the tool it becomes; glibc's per-thread heaps are held to
    // two so that the cap measures what the tool allocates rather than what malloc reserves.
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (
        juce::StringArray { "/bin/sh", "-c",
                            "ulimit -v " + juce::String (addressSpaceKilobytes) +
                                " && MALLOC_ARENA_MAX=2 exec \"$0\" \"$@\"",
                            renderTool().getFullPathName(), file ("long.wav").getFullPathName(), "-o",
                            file ("out.wav").getFullPathName() },
        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto console = process.readAllProcessOutput();
    process.waitForProcessToFinish (300000);
    ASSERT_EQ (process.getExitCode(), 0u) << console;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file ("out.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, static_cast<juce::int64> (minutes * 60 * rate));
    EXPECT_EQ (reader->numChannels, 2u);

    // The end is as loud as the start: nothing ran out on the way.
    juce::AudioBuffer<float> end (2, 48000);
    reader->read (&end, 0, end.getNumSamples(), reader->lengthInSamples - end.getNumSamples(), true, true);
    EXPECT_GT (end.getRMSLevel (0, 0, end.getNumSamples()), 0.1f);
}
