#pragma once

// Runs the built brammolt-render as a user would, on files made in a temporary folder.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
};

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

inline juce::File renderTool()
{
    const auto* path = std::getenv ("BRAMMOLT_RENDER");
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

// The built LV2 bundle, for renders through the other format (--plugin).
inline juce::File lv2Bundle()
{
    return juce::File (BRAMMOLT_BUILT_LV2);
}

// A sine gliding from one frequency to another (110 Hz to 440 Hz unless asked): every
// cycle is a little shorter than the last, so no stretch of it repeats. A second channel
// runs a quarter turn ahead at 0.8 of the level.
inline juce::AudioBuffer<float> glide (double sampleRate, double seconds, int channels, float amplitude, double fromHz = 110.0,
                                double toHz = 440.0)
{
    const auto length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> audio (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto phase =
            juce::MathConstants<double>::twoPi * (fromHz * t + (toHz - fromHz) / (2.0 * seconds) * t * t);
        for (int channel = 0; channel < channels; ++channel)
            audio.setSample (channel, i,
                             amplitude * (channel == 0 ? 1.0f : 0.8f) *
                                 static_cast<float> (std::sin (phase + channel * juce::MathConstants<double>::halfPi)));
    }
    return audio;
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    auto largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = from; i < to; ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

class RenderTool : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getNonexistentChildFile ("render", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Arguments starting with @ name files in the test folder (a trailing slash kept).
    ToolRun run (const juce::StringArray& arguments) const
    {
        juce::StringArray command { renderTool().getFullPathName() };
        for (const auto& argument : arguments)
            command.add (argument.startsWithChar ('@')
                             ? file (argument.substring (1)).getFullPathName() + (argument.endsWithChar ('/') ? "/" : "")
                             : argument);

        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start " + command[0] };
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { static_cast<int> (process.getExitCode()), output };
    }

    juce::File writeAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                           int bitsPerSample = 24) const
    {
        const auto target = file (name);
        std::unique_ptr<juce::AudioFormat> format;
        if (target.hasFileExtension ("aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else if (target.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        target.deleteFile(); // an output stream on an existing file would append to it
        auto stream = target.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitsPerSample, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return target;
    }

    static Audio readAudio (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        if (reader == nullptr)
            return {};
        Audio audio { juce::AudioBuffer<float> (static_cast<int> (reader->numChannels),
                                                static_cast<int> (reader->lengthInSamples)),
                      reader->sampleRate, static_cast<int> (reader->bitsPerSample) };
        reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
        return audio;
    }

    // Renders input.wav (written beforehand) with the given options into out.wav.
    Audio render (const juce::StringArray& options) const
    {
        const auto target = file ("out.wav");
        target.deleteFile();
        auto arguments = juce::StringArray { "@input.wav", "-o", "@out.wav" };
        arguments.addArray (options);
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (target);
    }

    // The run ends with this status and one line naming the problem, and nothing is written.
    void expectError (const juce::StringArray& arguments, const juce::String& expectedMessage, int status) const
    {
        const auto before = folderContents();
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, status);
        const auto message = result.output.trim();
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_TRUE (message.startsWith ("brammolt-render: ")) << message;
        EXPECT_TRUE (message.contains (expectedMessage)) << message;
        EXPECT_EQ (folderContents(), before);
    }

    // Options or settings the tool cannot use: it renders nothing (status 1).
    void expectRefused (const juce::StringArray& arguments, const juce::String& expectedMessage) const
    {
        expectError (arguments, expectedMessage, 1);
    }

    juce::StringArray folderContents() const
    {
        juce::StringArray names;
        for (const auto& child :
             folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            names.add (child.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }

    juce::File folder;
};
