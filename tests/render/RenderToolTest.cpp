// Runs the built brammolt-render as a user would, on files made here, and checks what it
// writes. The RenderToolEngine tests listen to the glitch engine through the tool; the
// RenderTool tests hold for any plug-in that passes a fully dry signal through unchanged
// below the output clipper's knee.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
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

juce::File renderTool()
{
    const auto* path = std::getenv ("BRAMMOLT_RENDER");
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

// A sine gliding from one frequency to another (110 Hz to 440 Hz unless asked): every
// cycle is a little shorter than the last, so no stretch of it repeats. A second channel
// runs a quarter turn ahead at 0.8 of the level.
juce::AudioBuffer<float> glide (double sampleRate, double seconds, int channels, float amplitude, double fromHz = 110.0,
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

float outputClipper (float x)
{
    const auto magnitude = std::abs (x);
    return magnitude <= 0.8f ? x : std::copysign (0.8f + 0.2f * std::tanh (5.0f * (magnitude - 0.8f)), x);
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    auto largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = from; i < to; ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

// The first sample at which two renders part, or -1 when they never do.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::abs (a.getSample (channel, i) - b.getSample (channel, i)) > 1.0e-6f)
                return i;
    return -1;
}

// The shortest lag from 16 to maxLag samples at which channel 0 repeats itself over
// [from, to), or 0 when it does not repeat.
int repetitionPeriod (const juce::AudioBuffer<float>& audio, int from, int to, int maxLag)
{
    const auto* x = audio.getReadPointer (0);
    for (int lag = 16; lag <= maxLag; ++lag)
    {
        auto repeats = true;
        for (int i = from; i + lag < to && repeats; ++i)
            repeats = std::abs (x[i] - x[i + lag]) < 1.0e-5f;
        if (repeats)
            return lag;
    }
    return 0;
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

    // Arguments starting with @ name files in the test folder.
    ToolRun run (const juce::StringArray& arguments) const
    {
        juce::StringArray command { renderTool().getFullPathName() };
        for (const auto& argument : arguments)
            command.add (argument.startsWithChar ('@') ? file (argument.substring (1)).getFullPathName() : argument);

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

using RenderToolEngine = RenderTool;

TEST_F (RenderTool, WritesA24BitWavAtTheInputRateWithTheTailAfterIt)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int channels;
        int bitsPerSample;
    };
    const Case cases[] = {
        { "input.wav", 48000.0, 2, 24 },
        { "input.aiff", 44100.0, 1, 16 },
        { "input.flac", 96000.0, 2, 24 },
    };

    for (const auto& format : cases)
    {
        SCOPED_TRACE (format.name);
        const auto input = writeAudio (format.name, glide (format.sampleRate, 0.5, format.channels, 0.7f),
                                       format.sampleRate, format.bitsPerSample);
        const auto source = readAudio (input);
        const auto result = run ({ "@" + juce::String (format.name), "-o", "@out.wav", "--set", "DryWet=0", "--tail",
                                   "0.25", "--block-size", "256" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto summary = result.output.trim();
        EXPECT_FALSE (summary.containsChar ('\n')) << summary;
        EXPECT_TRUE (summary.startsWith ("wrote " + file ("out.wav").getFullPathName())) << summary;
        for (const auto* figure : { "peak ", "RMS ", " dBFS", "real time" })
            EXPECT_TRUE (summary.contains (figure)) << summary;

        const auto output = readAudio (file ("out.wav"));
        const auto length = source.samples.getNumSamples();
        EXPECT_EQ (output.sampleRate, format.sampleRate);
        EXPECT_EQ (output.bitsPerSample, 24);
        ASSERT_EQ (output.samples.getNumChannels(), format.channels);
        ASSERT_EQ (output.samples.getNumSamples(), length + static_cast<int> (0.25 * format.sampleRate));

        // A fully dry signal below the clipper's knee comes back as it went in, from the
        // second block on (the first one ramps the mix in), and the tail is silent.
        EXPECT_LT (largestDifference (output.samples, source.samples, 256, length), 1.0e-6f);
        EXPECT_LT (output.samples.getMagnitude (length, output.samples.getNumSamples() - length), 1.0e-6f);
    }
}

TEST_F (RenderTool, AnotherHostRateIsConvertedBackToTheInputRate)
{
    constexpr auto rate = 44100.0;
    juce::AudioBuffer<float> tone (1, static_cast<int> (rate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i,
                        0.7f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));
    writeAudio ("input.wav", tone, rate);

    const auto output = render ({ "--sample-rate", "48000", "--set", "DryWet=0" });
    EXPECT_EQ (output.sampleRate, rate);
    ASSERT_EQ (output.samples.getNumSamples(), tone.getNumSamples());

    // Off by a fraction of a sample, the 1 kHz tone would differ by far more than this.
    const auto margin = static_cast<int> (0.1 * rate);
    EXPECT_LT (largestDifference (output.samples, tone, margin, tone.getNumSamples() - margin), 0.03f);
}

TEST_F (RenderTool, RendersTheBuiltInDemoWithoutAnInput)
{
    const auto result = run ({ "-o", "@demo.wav", "--bpm", "120", "--png", "@demo.png" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto demo = readAudio (file ("demo.wav"));
    EXPECT_EQ (demo.sampleRate, 48000.0);
    ASSERT_EQ (demo.samples.getNumChannels(), 2);
    EXPECT_EQ (demo.samples.getNumSamples(), 8 * 48000);
    EXPECT_GT (demo.samples.getMagnitude (0, demo.samples.getNumSamples()), 0.5f);
    for (const auto second : { 0, 2, 4, 6 })
        EXPECT_GT (demo.samples.getRMSLevel (0, second * 48000, 48000), 0.02f) << "second " << second;

    const auto picture = juce::ImageFileFormat::loadFrom (file ("demo.png"));
    EXPECT_EQ (picture.getWidth(), 960);
    EXPECT_EQ (picture.getHeight(), 360);
}

TEST_F (RenderTool, PngHasTheAskedSizeAndShowsInputAndOutput)
{
    writeAudio ("input.wav", glide (48000.0, 1.0, 2, 0.7f), 48000.0);
    const auto result = run ({ "@input.wav", "-o", "@out.wav", "--png", "@plot.png", "--png-size", "640x240" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto picture = juce::ImageFileFormat::loadFrom (file ("plot.png"));
    ASSERT_EQ (picture.getWidth(), 640);
    ASSERT_EQ (picture.getHeight(), 240);

    auto grey = 0;
    auto accent = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto pixel = picture.getPixelAt (x, y);
            const auto r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();
            grey += r > 90 && std::abs (r - g) < 12 && std::abs (g - b) < 12 ? 1 : 0;
            accent += r < 60 && g > 150 && b > 120 ? 1 : 0;
        }
    EXPECT_GT (grey, 2000) << "the input trace is missing";
    EXPECT_GT (accent, 2000) << "the output trace is missing";
}

TEST_F (RenderTool, PresetsAndSettingsReachTheHostedParameters)
{
    file ("preset.shd").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>

<BrammoltV2 presetName="Test" presetFolder="User">
  <PARAM id="Drive" value="3.5"/>
  <PARAM id="Subdivision" value="2.0"/>
  <PARAM id="Freeze" value="1.0"/>
  <PARAM id="Bit Depth" value="12.0"/>
  <PARAM id="Not A Parameter" value="5.0"/>
</BrammoltV2>
)");

    struct Case
    {
        juce::StringArray arguments;
        std::vector<std::pair<const char*, const char*>> currentTexts;
    };
    const Case cases[] = {
        { { "--preset", "@preset.shd" },
          { { "Drive", "3.50" },
            { "Subdivision", "1/16" },
            { "Freeze", "On" },
            { "Bit Depth", "12" },
            { "Rate", "1.00" } } },
        { { "--preset", "@preset.shd", "--set", "Bit Depth=8", "--set", "Subdivision=1/8T", "--set", "Input Gain=-6 dB",
            "--set", "BPM=140 BPM", "--set", "sync on=on", "--set", "DryWet=0.25", "--set", "SR Reduction=3" },
          { { "Bit Depth", "8" },
            { "Subdivision", "1/8T" },
            { "Input Gain", "-6.00 dB" },
            { "BPM", "140.00 BPM" },
            { "Sync On", "On" },
            { "DryWet", "0.25" },
            { "SR Reduction", "3" },
            { "Drive", "3.50" } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.arguments.joinIntoString (" "));
        auto arguments = testCase.arguments;
        arguments.add ("--list-params");
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto lines = juce::StringArray::fromLines (result.output.trim());
        EXPECT_EQ (lines.size(), 20) << result.output;
        for (const auto& [identifier, expected] : testCase.currentTexts)
        {
            const auto line = std::find_if (lines.begin(), lines.end(),
                                            [&] (const juce::String& candidate)
                                            { return candidate.startsWith (juce::String (identifier) + "  "); });
            ASSERT_NE (line, lines.end()) << identifier << " is not listed";
            // The current text is the last column.
            EXPECT_TRUE (line->endsWith (" " + juce::String (expected))) << *line;
        }
    }
}

TEST_F (RenderTool, ErrorsNameTheProblemExitWithTwoAndLeaveNothingBehind)
{
    writeAudio ("input.wav", glide (48000.0, 0.5, 2, 0.5f), 48000.0);
    juce::MemoryBlock noise (4096);
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
    file ("noise.wav").replaceWithData (noise.getData(), noise.getSize());
    file ("empty.flac").create();
    for (const auto* name : { "cut.wav", "cut.flac" })
    {
        juce::MemoryBlock whole;
        writeAudio (name, glide (48000.0, 0.5, 2, 0.5f), 48000.0).loadFileAsData (whole);
        file (name).replaceWithData (whole.getData(), whole.getSize() / 2);
    }
    file ("folder.wav").createDirectory();
    file ("other.shd").replaceWithText ("<Other><PARAM id=\"Drive\" value=\"2\"/></Other>");
    const auto brokenModule = file ("Broken.vst3/Contents/x86_64-linux/Broken.so");
    brokenModule.getParentDirectory().createDirectory();
    brokenModule.replaceWithData (noise.getData(), noise.getSize());

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };
    const Case cases[] = {
        { { "@missing.wav" }, "input " + file ("missing.wav").getFullPathName() + " does not exist" },
        { { "@folder.wav" }, "is a folder" },
        { { "@noise.wav" }, "is not a readable WAV, AIFF or FLAC file" },
        { { "@empty.flac" }, "is not a readable WAV, AIFF or FLAC file" },
        { { "@cut.wav" }, "is damaged" },
        { { "@cut.flac" }, "is damaged" },
        { { "@input.wav", "--set", "Wobble=1" }, "unknown parameter 'Wobble'" },
        { { "@input.wav", "--set", "Drive" }, "--set needs \"ID=VALUE\"" },
        { { "@input.wav", "--set", "Drive=loud" }, "'loud' is not a value for Drive" },
        { { "@input.wav", "--set", "Drive=9" }, "out of range" },
        { { "@input.wav", "--set", "Bit Depth=2.5" }, "'2.5' is not a value for Bit Depth (a whole number" },
        { { "@input.wav", "--set", "Subdivision=1/7" }, "'1/7' is not a value for Subdivision" },
        { { "@input.wav", "--set", "Freeze=maybe" }, "'maybe' is not a value for Freeze" },
        { { "@input.wav", "--preset", "@missing.shd" }, "missing.shd does not exist" },
        { { "@input.wav", "--preset", "@noise.wav" }, "is not an XML preset file" },
        { { "@input.wav", "--preset", "@other.shd" }, "is not a Brammolt preset" },
        { { "@input.wav", "--plugin", "@nowhere.vst3" }, "cannot load the plug-in" },
        { { "@input.wav", "--plugin", "@Broken.vst3" }, "cannot load the plug-in" },
        { { "@input.wav", "--bpm", "fast" }, "--bpm needs a number" },
        { { "@input.wav", "--freeze-at", "0.1,soon" }, "--freeze-at needs a number" },
        { { "@input.wav", "--freeze-at", "3" }, "lies beyond the end of the render" },
        { { "@input.wav", "--block-size", "0" }, "--block-size needs a number" },
        { { "@input.wav", "--png-size", "640" }, "--png-size needs WIDTHxHEIGHT" },
        { { "@input.wav", "--frobnicate" }, "unknown option --frobnicate" },
        { { "@input.wav", "@noise.wav" }, "only one input file" },
        { { "@input.wav", "-o", "@nowhere/out.wav" }, "its folder does not exist" },
        { { "@input.wav", "-o", "@folder.wav" }, "it is a folder" },
        // The render itself succeeds here; the picture cannot be written, so the WAV is not either.
        { { "@input.wav", "--png", "@nowhere/plot.png" }, "its folder does not exist" },
    };

    const auto before = folderContents();
    for (const auto& testCase : cases)
    {
        // A case's own -o comes later and wins.
        auto arguments = juce::StringArray { "-o", "@out.wav" };
        arguments.addArray (testCase.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));

        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 2);
        const auto message = result.output.trim();
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_TRUE (message.startsWith ("brammolt-render: ")) << message;
        EXPECT_TRUE (message.contains (testCase.message)) << message;
        EXPECT_EQ (folderContents(), before);
    }
}

TEST_F (RenderTool, NeverOverwritesItsInput)
{
    const auto input = writeAudio ("input.wav", glide (48000.0, 0.5, 1, 0.5f), 48000.0);
    input.createSymbolicLink (file ("link.wav"), true);
    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));

    const juce::StringArray targets[] = {
        { "-o", "@input.wav" },
        { "-o", folder.getFullPathName() + "/./input.wav" },
        { "-o", "@link.wav" },
        { "-o", "@out.wav", "--png", "@input.wav" },
    };
    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.joinIntoString (" "));
        auto arguments = juce::StringArray { "@input.wav" };
        arguments.addArray (target);
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.output.contains ("refusing to overwrite the input")) << result.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // Without -o the result goes beside the input under a name of its own.
    const auto result = run ({ "@input.wav" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (file ("input.brammolt.wav").existsAsFile());

    juce::MemoryBlock after;
    ASSERT_TRUE (input.loadFileAsData (after));
    EXPECT_EQ (after, original);
}

TEST_F (RenderToolEngine, DryWetZeroIsTheInputThroughTheOutputClipper)
{
    const auto input = glide (48000.0, 0.5, 2, 0.99f);
    const auto source = readAudio (writeAudio ("input.wav", input, 48000.0));
    const auto output = render ({ "--set", "DryWet=0", "--block-size", "256" });
    ASSERT_EQ (output.samples.getNumSamples(), source.samples.getNumSamples());

    auto expected = source.samples;
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            expected.setSample (channel, i, outputClipper (expected.getSample (channel, i)));

    EXPECT_LT (largestDifference (output.samples, expected, 256, expected.getNumSamples()), 2.0e-6f);
}

TEST_F (RenderToolEngine, FreezeFromTheStartLeavesNothingToLoop)
{
    constexpr auto rate = 48000;
    writeAudio ("input.wav", glide (rate, 2.0, 1, 0.7f), rate);

    // Nothing has been captured when Freeze is on from the first sample: after the first
    // 100 ms window plays out, the wet signal falls silent.
    const auto frozen = render ({ "--set", "DryWet=1", "--set", "Freeze=1" });
    const auto flowing = render ({ "--set", "DryWet=1" });
    ASSERT_EQ (frozen.samples.getNumSamples(), 2 * rate);
    ASSERT_EQ (flowing.samples.getNumSamples(), 2 * rate);

    EXPECT_LT (frozen.samples.getMagnitude (rate / 2, rate + rate / 2), 1.0e-6f);
    EXPECT_GT (flowing.samples.getRMSLevel (0, rate / 2, rate + rate / 2), 0.2f);
}

TEST_F (RenderToolEngine, FreezeNotesLoopTheLastSegmentUntilTheNextNote)
{
    constexpr auto rate = 48000;
    constexpr auto block = 512;
    writeAudio ("input.wav", glide (rate, 3.0, 1, 0.7f), rate);

    const auto plain = render ({ "--set", "DryWet=1", "--block-size", "512" });
    const auto frozen = render ({ "--set", "DryWet=1", "--block-size", "512", "--freeze-at", "1" });
    const auto thawed = render ({ "--set", "DryWet=1", "--block-size", "512", "--freeze-at", "1,2" });

    // A note acts on the whole block it falls in; before that block all three agree.
    const auto firstNoteBlock = rate / block * block;
    const auto secondNoteBlock = 2 * rate / block * block;
    EXPECT_LT (largestDifference (frozen.samples, plain.samples, 0, firstNoteBlock), 1.0e-6f);
    EXPECT_LT (largestDifference (thawed.samples, plain.samples, 0, firstNoteBlock), 1.0e-6f);

    // Frozen, the channel keeps replaying the last segment it closed: the output repeats
    // with that segment's length, while the unfrozen render goes on gliding.
    const auto loopFrom = rate + rate / 5;
    const auto period = repetitionPeriod (frozen.samples, loopFrom, 3 * rate - 1000, 4800);
    EXPECT_GT (period, 0);
    EXPECT_GT (frozen.samples.getRMSLevel (0, loopFrom, rate), 0.1f);
    EXPECT_EQ (repetitionPeriod (plain.samples, loopFrom, 3 * rate - 1000, 4800), 0);

    // The second note lets go: the same loop until then, new audio after it.
    EXPECT_LT (largestDifference (thawed.samples, frozen.samples, 0, secondNoteBlock), 1.0e-6f);
    EXPECT_GT (largestDifference (thawed.samples, frozen.samples, 2 * rate + rate / 5, 3 * rate), 0.1f);
}

TEST_F (RenderToolEngine, HostTempoDrivesTheGridOnlyWhileSyncIsOn)
{
    constexpr auto rate = 48000;
    // Slow cycles make segments longer than the 256 samples a retrigger has to wait after a switch.
    writeAudio ("input.wav", glide (rate, 2.0, 1, 0.7f, 40.0, 60.0), rate);
    const auto length = 2 * rate;

    const auto hostTempo = render ({ "--set", "DryWet=1", "--set", "Sync On=1", "--bpm", "90" });
    const auto sameManualTempo = render ({ "--set", "DryWet=1", "--set", "Sync On=1", "--set", "BPM=90" });
    const auto manualTempo = render ({ "--set", "DryWet=1", "--set", "Sync On=1" });
    const auto unsyncedWithHostTempo = render ({ "--set", "DryWet=1", "--bpm", "90" });
    const auto unsynced = render ({ "--set", "DryWet=1" });

    // Retriggers fall on the grid of eighth notes: every 12000 samples at the "BPM"
    // parameter's 120, every 16000 when a host plays at 90.
    const auto manualRetrigger = firstDifference (manualTempo.samples, unsynced.samples);
    const auto hostRetrigger = firstDifference (hostTempo.samples, unsynced.samples);
    EXPECT_GT (manualRetrigger, 0);
    EXPECT_EQ (manualRetrigger % 12000, 0) << manualRetrigger;
    EXPECT_GT (hostRetrigger, 0);
    EXPECT_EQ (hostRetrigger % 16000, 0) << hostRetrigger;

    // The host's tempo stands in for the manual one exactly, and only while Sync is on.
    EXPECT_LT (largestDifference (hostTempo.samples, sameManualTempo.samples, 0, length), 1.0e-6f);
    EXPECT_LT (largestDifference (unsyncedWithHostTempo.samples, unsynced.samples, 0, length), 1.0e-6f);
}
} // namespace
