// Runs the built brammolt-render as a user would, on files made here, and checks what it
// writes. The RenderToolEngine tests listen to the glitch engine through the tool; the
// RenderTool tests hold for any plug-in that passes a fully dry signal through unchanged
// below the output clipper's knee.

#include "RenderToolFixture.h"
#include "helpers/GridFixture.h"
#include "host/ExpectedParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
float outputClipper (float x)
{
    const auto magnitude = std::abs (x);
    return magnitude <= 0.8f ? x : std::copysign (0.8f + 0.2f * std::tanh (5.0f * (magnitude - 0.8f)), x);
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

        // A fully dry signal below the clipper's knee comes back as it went in, and the tail
        // is silent.
        EXPECT_LT (largestDifference (output.samples, source.samples, 0, length), 1.0e-6f);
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
  <PARAM id="Rate" value="nan"/>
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
        EXPECT_EQ (lines.size(), static_cast<int> (parameterTable.size()) + 1) << result.output; // and a heading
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

TEST_F (RenderTool, ErrorsNameTheProblemTellRefusalFromFailureAndLeaveNothingBehind)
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
    // Documents the framework's parser never finished reading, and one that reads back otherwise.
    const std::pair<const char*, const char*> hostilePresets[] = {
        { "pi-text.shd", "<?x?>y" },
        { "pi-between.shd", "a<?x?>b" },
        { "pi-reference.shd", "<?x?>&amp;" },
        { "pi-comment.shd", "<?x?><!--c-->y" },
        { "pi-param.shd", "<PARAM id=\"Drive\" value=\"2\"><?x?>y</PARAM>" },
        { "control.shd", "<PARAM id=\"Drive\x01\" value=\"2\"/>" },
    };
    for (const auto& [name, content] : hostilePresets)
        file (name).replaceWithText (R"(<BrammoltV2 presetName="X" presetFolder="User">)" + juce::String (content)
                                     + "</BrammoltV2>");
    const auto brokenModule = file ("Broken.vst3/Contents/x86_64-linux/Broken.so");
    brokenModule.getParentDirectory().createDirectory();
    brokenModule.replaceWithData (noise.getData(), noise.getSize());

    // Status 2: the file failed. Status 1: the options or settings cannot be used at all.
    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
        int status = 1;
    };
    const Case cases[] = {
        { { "@missing.wav" }, "input " + file ("missing.wav").getFullPathName() + " does not exist", 2 },
        { { "@folder.wav" }, "is a folder" },
        { { "@noise.wav" }, "is not a readable WAV, AIFF or FLAC file", 2 },
        { { "@empty.flac" }, "is not a readable WAV, AIFF or FLAC file", 2 },
        { { "@cut.wav" }, "is damaged", 2 },
        { { "@cut.flac" }, "is damaged", 2 },
        { { "@input.wav", "--set", "Wobble=1" }, "unknown parameter 'Wobble'" },
        { { "@input.wav", "--set", "Drive" }, "--set needs \"ID=VALUE\"" },
        { { "@input.wav", "--set", "Drive=loud" }, "'loud' is not a value for Drive" },
        { { "@input.wav", "--set", "Drive=9" }, "out of range" },
        { { "@input.wav", "--set", "Bit Depth=2.5" }, "'2.5' is not a value for Bit Depth (a whole number" },
        { { "@input.wav", "--set", "Subdivision=1/7" }, "'1/7' is not a value for Subdivision" },
        { { "@input.wav", "--set", "Freeze=maybe" }, "'maybe' is not a value for Freeze" },
        { { "@input.wav", "--preset", "@missing.shd" }, "missing.shd does not exist" },
        { { "@input.wav", "--preset", "@noise.wav" }, "is not a Brammolt preset (it is not well-formed XML" },
        { { "@input.wav", "--preset", "@other.shd" }, "is not a Brammolt preset (its root element is <Other>" },
        { { "@input.wav", "--preset", "@pi-text.shd" }, "(it holds a processing instruction)" },
        { { "@input.wav", "--preset", "@pi-between.shd" }, "(it holds text where a preset has none)" },
        { { "@input.wav", "--preset", "@pi-reference.shd" }, "(it holds a processing instruction)" },
        { { "@input.wav", "--preset", "@pi-comment.shd" }, "(it holds a processing instruction)" },
        { { "--list-params", "--preset", "@pi-param.shd" }, "(it holds a processing instruction)" },
        { { "@input.wav", "--preset", "@control.shd" }, "(it is not well-formed XML" },
        { { "@input.wav", "--plugin", "@nowhere.vst3" }, "cannot load the plug-in" },
        { { "@input.wav", "--plugin", "@Broken.vst3" }, "cannot load the plug-in" },
        { { "@input.wav", "--bpm", "fast" }, "--bpm needs a number" },
        { { "@input.wav", "--freeze-at", "0.1,soon" }, "--freeze-at needs a number" },
        { { "@input.wav", "--freeze-at", "3" }, "lies beyond the end of the render", 2 },
        { { "@input.wav", "--block-size", "0" }, "--block-size needs a number" },
        { { "@input.wav", "--png-size", "640" }, "--png-size needs WIDTHxHEIGHT" },
        { { "@input.wav", "--frobnicate" }, "unknown option --frobnicate" },
        { { "@input.wav", "--jobs", "0" }, "--jobs needs a number" },
        { { "@input.wav", "--automate", "Drive" }, "--automate needs \"ID=SECONDS:VALUE" },
        { { "@input.wav", "--automate", "Drive=0:2,1" }, "needs points as SECONDS:VALUE, not '1'" },
        { { "@input.wav", "--automate", "Drive=0:2,soon:3" }, "needs times in seconds" },
        { { "@input.wav", "--automate", "Drive=2:2,1:3" }, "times out of order: 1 s comes after 2 s" },
        { { "@input.wav", "--automate", "Wobble=0:1" }, "unknown parameter 'Wobble'" },
        { { "@input.wav", "--automate", "Drive=0:2,1:loud" }, "'loud' is not a value for Drive" },
        { { "@input.wav", "--automate", "Subdivision=0:1/4,1:1/7" }, "'1/7' is not a value for Subdivision" },
        { { "@input.wav", "--automate", "Drive=0:9" }, "out of range" },
        { { "@input.wav", "--automate", "Drive=0:2", "--automate", "drive=1:3" }, "names drive twice" },
        { { "@input.wav", "-o", "@nowhere/out.wav" }, "its folder does not exist", 2 },
        // The render itself succeeds here; the picture cannot be written, so the WAV is not either.
        { { "@input.wav", "--png", "@nowhere/plot.png" }, "its folder does not exist", 2 },
    };

    for (const auto& testCase : cases)
    {
        // A case's own -o comes later and wins.
        auto arguments = juce::StringArray { "-o", "@out.wav" };
        arguments.addArray (testCase.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));
        expectError (arguments, testCase.message, testCase.status);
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
        EXPECT_EQ (result.exitCode, 1);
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

    EXPECT_LT (largestDifference (output.samples, expected, 0, expected.getNumSamples()), 2.0e-6f);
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

namespace
{
// The input of the grid fixture (see GridFixture.h), from a sample of the song on.
juce::AudioBuffer<float> squareWave (int sampleRate, int length, int from = 0)
{
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, gridFixture::squareWave (from + i, sampleRate));
    return audio;
}

const juce::StringArray lockedGrid{"--set", "DryWet=1", "--set", "Sync On=On", "--set", "Grid Lock=On"};

// The boundaries once the first two seconds have filled the windows; one on the last two
// samples does not show in a render.
std::vector<int> afterTwoSeconds (const std::vector<int>& boundaries, int sampleRate, int length)
{
    std::vector<int> found;
    std::copy_if (boundaries.begin(), boundaries.end(), std::back_inserter (found),
                  [&] (int boundary) { return boundary >= 2 * sampleRate && boundary < length - 2; });
    return found;
}

// Where the grid fired in a render.
std::vector<int> boundariesAfterTwoSeconds (const Audio& audio)
{
    const auto length = audio.samples.getNumSamples();
    return afterTwoSeconds (gridFixture::boundariesIn (audio.samples.getReadPointer (0), length),
                            static_cast<int> (audio.sampleRate), length);
}
} // namespace

TEST_F (RenderToolEngine, StartPutsTheInputOnTheSongsTimeline)
{
    // 1/16 at 123.7 BPM, 44.1 kHz, from 7.3 s: 7.3 x 123.7 / 60 quarter notes into the song.
    constexpr auto rate = 44100;
    writeAudio ("input.wav", squareWave (rate, 4 * rate), rate);
    auto options = lockedGrid;
    options.addArray ({"--set", "Subdivision=1/16", "--bpm", "123.7", "--block-size", "300"});

    const gridReference::Timeline fromSevenPointThree{rate, 2, {{{1237, 10}, 4 * rate, true, {90301, 6000}}}};
    auto withStart = options;
    withStart.addArray ({"--start", "7.3"});
    EXPECT_EQ (boundariesAfterTwoSeconds (render (withStart)),
               afterTwoSeconds (gridReference::boundaries (fromSevenPointThree), rate, 4 * rate));

    // Without --start the song starts with the input.
    const gridReference::Timeline fromZero{rate, 2, {{{1237, 10}, 4 * rate, true, 0}}};
    EXPECT_EQ (boundariesAfterTwoSeconds (render (options)),
               afterTwoSeconds (gridReference::boundaries (fromZero), rate, 4 * rate));
}

TEST_F (RenderToolEngine, AStemFromBar17IsCutOnTheGridOfTheWholeSong)
{
    // 1/16. restarts with every bar, so the stem's grid depends on where the bars lie. The stem
    // is compared once its first two seconds have filled the windows.
    constexpr auto rate = 44100;
    constexpr auto stemStart = 32 * rate;
    auto options = lockedGrid;
    options.addArray ({"--set", "Subdivision=1/16.", "--bpm", "123.7"});

    writeAudio ("input.wav", squareWave (rate, 38 * rate), rate);
    const auto song = boundariesAfterTwoSeconds (render (options));

    writeAudio ("input.wav", squareWave (rate, 6 * rate, stemStart), rate);
    options.addArray ({"--start", "32"});
    const auto stem = boundariesAfterTwoSeconds (render (options));
    ASSERT_GT (stem.size(), 10u);

    std::vector<int> songFromTheStemsFirst;
    for (const auto boundary : song)
        if (boundary >= stemStart + stem.front() && boundary < stemStart + 6 * rate - 2)
            songFromTheStemsFirst.push_back (boundary - stemStart);
    EXPECT_EQ (stem, songFromTheStemsFirst);
}

TEST_F (RenderToolEngine, TheWetSignalStartsAtFullLevel)
{
    // A steady tone, fully wet at 0 dB input gain: the first half second sounds as loud as
    // the rest (a gain gliding up from silence would leave it at about half).
    constexpr auto rate = 48000;
    juce::AudioBuffer<float> tone (1, 2 * rate);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate)));
    writeAudio ("input.wav", tone, rate);

    const auto output = render ({ "--set", "DryWet=1" });
    ASSERT_EQ (output.samples.getNumSamples(), 2 * rate);
    const auto later = output.samples.getRMSLevel (0, rate, rate / 2);
    ASSERT_GT (later, 0.3f);
    for (const auto from : { rate / 8, rate / 4, 3 * rate / 8 })
        EXPECT_NEAR (output.samples.getRMSLevel (0, from, rate / 8) / later, 1.0f, 0.05f) << "from sample " << from;
}

TEST_F (RenderToolEngine, AutomatedDriveMovesWithoutStepsAtBlockBoundaries)
{
    // The wet signal before the drive stage is the same in every render here (nothing random
    // is on), and Drive 1 leaves it untouched, so that render shows it. From it and a render
    // with Drive swept, the Drive each output sample went through can be solved for.
    constexpr auto rate = 48000;
    constexpr auto block = 512;
    juce::AudioBuffer<float> tone (1, 2 * rate);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i,
                        0.08f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 110.0 * i / rate)));
    writeAudio ("input.wav", tone, rate);

    const auto plain = render ({ "--set", "DryWet=1", "--set", "Drive=1" });
    const auto swept = render ({ "--set", "DryWet=1", "--automate", "Drive=0:2,1.5:8" });
    ASSERT_EQ (swept.samples.getNumSamples(), plain.samples.getNumSamples());

    // tanh (D x) / tanh (D) grows with D for 0 < |x| < 1; none of it reaches the clipper here.
    const auto driveAt = [&] (int i) -> std::optional<double>
    {
        const auto x = std::abs (static_cast<double> (plain.samples.getSample (0, i)));
        const auto y = std::abs (static_cast<double> (swept.samples.getSample (0, i)));
        if (x < 0.03)
            return std::nullopt;
        auto low = 1.0, high = 9.0;
        for (int step = 0; step < 60; ++step)
        {
            const auto mid = 0.5 * (low + high);
            (std::tanh (mid * x) / std::tanh (mid) < y ? low : high) = mid;
        }
        return 0.5 * (low + high);
    };

    // A block's worth of sweep is 6 / (1.5 s / 512 samples), about 0.043: in steps that would
    // all fall at the block boundaries; ramped, each sample moves 1/512 of it.
    const auto perBlock = 6.0 / (1.5 * rate / block);
    auto boundaries = 0;
    auto largestJump = 0.0;
    for (int boundary = 2 * block; boundary < static_cast<int> (1.4 * rate); boundary += block)
    {
        const auto before = driveAt (boundary - 1);
        const auto after = driveAt (boundary);
        if (! before.has_value() || ! after.has_value())
            continue;
        ++boundaries;
        largestJump = std::max (largestJump, std::abs (*after - *before));
    }
    EXPECT_GT (boundaries, 60);
    EXPECT_LT (largestJump, perBlock / 8.0);

    // Each block moves from the lane's value at the previous block's start to its value at
    // its own start (Drive keeps to steps of 0.01): the course of the whole sweep, and 8 once
    // it is over.
    const auto lane = [] (double seconds) { return std::round (100.0 * std::min (8.0, 2.0 + 4.0 * seconds)) / 100.0; };
    auto seen = 0;
    for (int i = 2 * block; i < 2 * rate; ++i)
    {
        const auto drive = driveAt (i);
        if (! drive.has_value())
            continue;
        ++seen;
        const auto from = lane ((i / block - 1) * block / static_cast<double> (rate));
        const auto to = lane (i / block * block / static_cast<double> (rate));
        ASSERT_NEAR (*drive, from + (to - from) * (i % block) / block, 0.002) << "sample " << i;
    }
    EXPECT_GT (seen, rate);
}
