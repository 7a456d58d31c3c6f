// Renders the built-in demo through the factory presets exactly as scripts/run does, and
// checks that what a newcomer gets to hear and see is there: a full-length stereo render
// that is neither silent nor pinned at the clipper, the preset audibly applied, and the
// picture beside it.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// std::getenv returns null for an unset variable, so that case becomes an empty String before the
// File is built.
juce::File fromEnvironment (const char* variable)
{
    const auto* path = std::getenv (variable);
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

// If the tool cannot be started, exitCode stays -1 and samples stays empty. If no WAV can be read,
// samples stays empty and sampleRate stays 0, so the later length checks fail instead of crashing.
struct Rendered
{
    int exitCode = -1;
    juce::String console;
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

class FactoryPresetRender : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a folder that does not yet exist under the home directory; if the
        // directory cannot be made, SetUp stops the test.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getNonexistentChildFile ("factory-render", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The command line is the tool, then --preset with the named .shd from the presets folder,
    // then the host arguments, then the WAV and PNG targets. Both targets are named after name, so
    // renders that reuse a name replace the earlier files.
    Rendered render (const juce::String& preset, const juce::StringArray& hostArguments, const juce::String& name) const
    {
        const auto presetFile = fromEnvironment ("BRAMMOLT_FACTORY_PRESETS").getChildFile (preset + ".shd");
        juce::StringArray command { fromEnvironment ("BRAMMOLT_RENDER").getFullPathName(), "--preset",
                                    presetFile.getFullPathName() };
        command.addArray (hostArguments);
        command.addArray ({ "-o", wav (name).getFullPathName(), "--png", png (name).getFullPathName() });

        Rendered result;
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        // The console is read before the wait, so the child's stdout and stderr pipe is drained
        // while it runs.
        result.console = process.readAllProcessOutput();
        // The wait is at most 120000 ms, which is two minutes.
        process.waitForProcessToFinish (120000);
        result.exitCode = static_cast<int> (process.getExitCode());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        if (const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav (name)));
            reader != nullptr)
        {
            result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
            // The two trues read both the left and the right channel of the file into the buffer.
            reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);
            result.sampleRate = reader->sampleRate;
        }
        return result;
    }

    juce::File wav (const juce::String& name) const { return folder.getChildFile (name + ".wav"); }
    juce::File png (const juce::String& name) const { return folder.getChildFile (name + ".png"); }

    juce::File folder;
};

// All channels are pooled into one figure. The std::max keeps an empty buffer from dividing by
// zero, so it gives 0. A full-scale sine gives about 0.707.
float rms (const juce::AudioBuffer<float>& audio)
{
    auto sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += juce::square (static_cast<double> (audio.getSample (channel, i)));
    return static_cast<float> (std::sqrt (sum / std::max (1, audio.getNumChannels() * audio.getNumSamples())));
}

// This returns the fraction of all samples, across every channel, whose magnitude exceeds level.
// It is 0 for an empty buffer.
float shareAbove (const juce::AudioBuffer<float>& audio, float level)
{
    auto count = 0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            count += std::abs (audio.getSample (channel, i)) > level ? 1 : 0;
    return static_cast<float> (count) /
           static_cast<float> (std::max (1, audio.getNumChannels() * audio.getNumSamples()));
}
} // namespace

TEST_F (FactoryPresetRender, TheRunCommandsDemoRendersArePlayableAndShowThePreset)
{
    // The defaults are a steady reference: no random decisions, no tempo needed.
    const auto clean = render ("A Clean Start", {}, "clean");
    // This render must succeed, because its length and samples are the reference for every case
    // below.
    ASSERT_EQ (clean.exitCode, 0) << clean.console;

    struct Case
    {
        const char* preset;
        juce::StringArray host;
    };
    // The renders of scripts/run, with the host settings each preset is heard with.
    const Case cases[] = {
        { "Frozen Pad", { "--freeze-at", "1.77,5.5" } },
        { "Stutter 16ths", { "--bpm", "120" } },
        { "Reverse Swells", {} },
    };

    for (const auto& run : cases)
    {
        SCOPED_TRACE (run.preset);
        const auto result = render (run.preset, run.host, "out");
        ASSERT_EQ (result.exitCode, 0) << result.console;
        EXPECT_TRUE (result.console.trim().startsWith ("wrote " + wav ("out").getFullPathName())) << result.console;

        EXPECT_EQ (result.sampleRate, 48000.0);
        ASSERT_EQ (result.samples.getNumChannels(), 2);
        // Every preset's render must be exactly as long as the clean one: 8 s at 48000 Hz, which
        // is 384000 frames.
        ASSERT_EQ (result.samples.getNumSamples(), clean.samples.getNumSamples());
        EXPECT_EQ (result.samples.getNumSamples(), static_cast<int> (8.0 * 48000.0));

        EXPECT_GT (rms (result.samples), 0.03f); // about -30 dBFS: clearly audible
        // Of the 768000 stereo samples, fewer than 7680 may lie above 0.95.
        EXPECT_LT (shareAbove (result.samples, 0.95f), 0.01f);

        // Subtracting the clean render with gain -1 leaves only what the preset changed.
        auto difference = result.samples;
        for (int channel = 0; channel < 2; ++channel)
            difference.addFrom (channel, 0, clean.samples, channel, 0, clean.samples.getNumSamples(), -1.0f);
        // For example, if the clean RMS is 0.2, the difference must exceed 0.05.
        EXPECT_GT (rms (difference), 0.25f * rms (clean.samples)) << "sounds like the defaults";

        // A missing or unreadable PNG loads as a null image, so the size checks below fail.
        const auto picture = juce::ImageFileFormat::loadFrom (png ("out"));
        EXPECT_EQ (picture.getWidth(), 960);
        EXPECT_EQ (picture.getHeight(), 360);
    }
}
