/*
 * Checks the processor's parameter layout against parameterTable, the float and text conversion
 * helpers, and what parameterChanged writes into pipeline.mirror and pipeline.tempoClock. Tests
 * call parameterChanged directly with plain, not normalised, values, so no host or audio callback
 * is involved. The last test covers the processor's name, MIDI flags, single program and which bus
 * layouts it accepts.
 */
#include "plugin/BrammoltProcessor.h"

#include "helpers/BusLayouts.h"
#include "host/ExpectedParameters.h"

#include <gtest/gtest.h>

TEST (Parameters, LayoutHasEveryParameterOfTheTableInOrder)
{
    BrammoltProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stopping on a count mismatch keeps the indexed loop from reading past the table.
    ASSERT_EQ (parameters.size(), static_cast<int> (parameterTable.size()));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = parameterTable[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // ParameterIds::all must list the same identifiers in the same order.
        EXPECT_STREQ (ParameterIds::all[static_cast<size_t> (i)], expected.id);
        // A limit of 100 characters lets the full name come back without truncation.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), expected.unit);
        // The step count is only checked for parameters that the table gives choices.
        if (expectedChoices (expected) > 0)
        {
            EXPECT_EQ (parameter->getNumSteps(), expectedChoices (expected));
        }

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FLOAT_EQ (range.interval, expected.step);

        // The default is stored normalised, so it is mapped back to the plain range before
        // comparing.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (expectedDefaultText (expected)));
    }
}

TEST (Parameters, FloatTextHasTwoDecimalsWhateverTheLength)
{
    const std::pair<float, const char*> cases[] = { { 0.5f, "0.50" }, { 120.0f, "120.00" }, { -3.25f, "-3.25" }, { 7.0f, "7.00" } };
    for (const auto& [value, text] : cases)
    {
        // The length argument doesn't change the text: 2 and 100 give the same two-decimal string,
        // e.g. 120.0 gives "120.00".
        EXPECT_EQ (floatToText (value, 2), text);
        EXPECT_EQ (floatToText (value, 100), text);
    }
}

TEST (Parameters, TextIsParsedClampedAndSnapped)
{
    BrammoltProcessor processor;
    auto* drive = processor.apvts.getParameter ("Drive");
    auto* gain = processor.apvts.getParameter ("Input Gain");

    // Out-of-range text is clamped: "9" on Drive reads 8 and "-100" on Input Gain reads -72; a
    // trailing unit, as in "12 dB", is accepted.
    const std::tuple<juce::RangedAudioParameter*, const char*, float> cases[] = {
        { drive, "7.5", 7.5f },
        { drive, "9", 8.0f },
        { drive, "abc", 1.0f },
        { gain, "12 dB", 12.0f },
        { gain, "0.25", 0.25f },
        { gain, "-100", -72.0f },
    };
    for (const auto& [parameter, text, expected] : cases)
    {
        SCOPED_TRACE (text);
        // getValueForText returns a normalised value, which is mapped back to plain before
        // comparing.
        const auto value = parameter->convertFrom0to1 (parameter->getValueForText (text));
        EXPECT_NEAR (value, expected, 1e-4f);
    }
    // Text without a number reads as 0.
    EXPECT_FLOAT_EQ (textToFloat ("no number"), 0.0f);
}

TEST (Parameters, ListenerWritesTheMirror)
{
    BrammoltProcessor processor;
    auto& mirror = processor.pipeline.mirror;

    processor.parameterChanged ("Freeze", 1.0f);
    EXPECT_TRUE (mirror.freeze.isOn());
    // 0.5 is not enough to switch Freeze on, whereas 1.0 is.
    processor.parameterChanged ("Freeze", 0.5f);
    EXPECT_FALSE (mirror.freeze.isOn());

    const std::pair<const char*, std::atomic<float>*> floats[] = {
        { "Rate", &mirror.rate },       { "DCoffset", &mirror.dcOffset },       { "Chaos", &mirror.chaos },
        { "Glitch Prob", &mirror.glitchProb }, { "Reverse Prob", &mirror.reverseProb }, { "DryWet", &mirror.dryWet },
        { "Drive", &mirror.drive },      { "Leveler", &mirror.leveler },         { "Quant", &mirror.quant },
        { "Trans", &mirror.trans },      { "BPM", &mirror.bpm },
    };
    for (const auto& [id, field] : floats)
    {
        // 0.375 is stored unchanged in each float field, with no scaling.
        processor.parameterChanged (id, 0.375f);
        EXPECT_FLOAT_EQ (field->load(), 0.375f) << id;
    }

    const std::pair<const char*, std::atomic<bool>*> bools[] = {
        { "ZC Reverse", &mirror.zcReverse }, { "Sync On", &mirror.syncOn }, { "Single Win", &mirror.singleWin },
        { "Grid Lock", &mirror.gridLock },
    };
    for (const auto& [id, field] : bools)
    {
        processor.parameterChanged (id, 1.0f);
        EXPECT_TRUE (field->load()) << id;
        processor.parameterChanged (id, 0.5f);
        EXPECT_FALSE (field->load()) << id;
    }

    // 7.9 is truncated to 7, not rounded.
    processor.parameterChanged ("Bit Depth", 7.9f);
    EXPECT_EQ (mirror.bitDepth, 7);
    processor.parameterChanged ("SR Reduction", 12.0f);
    EXPECT_EQ (mirror.srReduction, 12);
}

TEST (Parameters, SubdivisionAndBpmReachTheTempoClock)
{
    BrammoltProcessor processor;
    auto& clock = processor.pipeline.tempoClock;
    // The sample rate is set directly on the clock, since nothing prepares the processor here.
    clock.sampleRate = 48000.0;

    processor.parameterChanged ("Subdivision", 8.0f);
    EXPECT_EQ (processor.pipeline.mirror.subdivision, 8);
    EXPECT_EQ (clock.subdivisionIndex, 8);
    // Subdivision index 8 at 48 kHz gives 9000-sample segments.
    EXPECT_EQ (clock.segmentSamples, 9000);

    // While the host tempo is in force the grid keeps its length, whatever "BPM" says;
    // a new subdivision is still applied at once.
    clock.followHost = true;
    clock.hostBpm = 60.0;
    processor.parameterChanged ("BPM", 90.0f);
    EXPECT_FLOAT_EQ (processor.pipeline.mirror.bpm, 90.0f);
    EXPECT_DOUBLE_EQ (clock.manualBpm, 90.0);
    EXPECT_EQ (clock.segmentSamples, 9000);
    processor.parameterChanged ("Subdivision", 0.0f);
    // Subdivision 0 at the host's 60 BPM gives 48000 samples, one second.
    EXPECT_EQ (clock.segmentSamples, 48000);

    clock.followHost = false;
    processor.parameterChanged ("BPM", 120.0f);
    // Back on manual tempo, 120 BPM with subdivision 0 gives 24000 samples, half the length at 60
    // BPM.
    EXPECT_EQ (clock.segmentSamples, 24000);
}

TEST (Parameters, InputGainSetsTheLinearTarget)
{
    BrammoltProcessor processor;
    // Decibels become linear gain as 10^(dB/20): -72 gives about 0.000251 and 36 about 63.1; -100
    // must give exactly 0, as its tolerance is zero.
    const std::pair<float, float> cases[] = { { -72.0f, 0.000251189f }, { 36.0f, 63.0957f }, { 0.0f, 1.0f }, { -100.0f, 0.0f } };
    for (const auto& [decibels, gain] : cases)
    {
        processor.parameterChanged ("Input Gain", decibels);
        EXPECT_NEAR (processor.pipeline.mirror.inputGain.load(), gain, gain * 1e-4f) << decibels;
    }
}

TEST (Parameters, UnknownIdentifierChangesNothing)
{
    BrammoltProcessor processor;
    processor.pipeline.tempoClock.sampleRate = 48000.0;
    // Recomputing after setting the rate gives a baseline segment length to compare against.
    processor.pipeline.tempoClock.recomputeSegment();
    const auto segment = processor.pipeline.tempoClock.segmentSamples.load();

    // Identifiers match exactly, so lower-case "rate" is as unknown as "Bogus".
    processor.parameterChanged ("rate", 5.0f);
    processor.parameterChanged ("Bogus", 5.0f);
    EXPECT_FLOAT_EQ (processor.pipeline.mirror.rate, 1.0f);
    EXPECT_EQ (processor.pipeline.tempoClock.segmentSamples, segment);
    EXPECT_FLOAT_EQ (processor.pipeline.mirror.inputGain.load(), 1.0f);
}

TEST (Processor, IdentityProgramsAndBuses)
{
    BrammoltProcessor processor;
    EXPECT_EQ (processor.getName(), "Brammolt");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // Any index returns "Default", and setting program 3 leaves the current program at 0.
    EXPECT_EQ (processor.getProgramName (5), "Default");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Each case pairs an input and an output channel set with whether that layout should be
    // accepted.
    for (const auto& layout : busLayoutCases())
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout.layout()), layout.accepted)
            << layout.input.getDescription() << " -> " << layout.output.getDescription();
    // Only asked of the processor itself: a VST3 host deactivates a bus rather than offering it disabled.
    const BusLayoutCase disabledInput{juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false};
    EXPECT_FALSE (processor.checkBusesLayoutSupported (disabledInput.layout()));
}
