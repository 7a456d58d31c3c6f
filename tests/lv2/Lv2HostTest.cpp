#include "Lv2TestSupport.h"
#include "helpers/AllocationCounter.h"
#include "helpers/StateBlockBytes.h"
#include "helpers/TemporaryHome.h"
#include "host/ExpectedParameters.h"

#include <cmath>

namespace
{
constexpr auto sampleRate = 48000.0;

// A deterministic setting that moves every stage the engine runs without randomness:
// Glitch Prob, Chaos and Reverse Prob stay at 0. Index and normalised value.
constexpr std::pair<int, float> soundSettings[] = {
    {0, 0.64f},          // Input Gain about -3 dB
    {1, 0.8f},           // Dry/Wet
    {2, 2.0f / 7.0f},    // Drive 3
    {4, 0.075f},         // Rate 0.75
    {5, 0.02f},          // DC Offset
    {9, 1.0f},           // ZC Reverse
    {13, 11.0f / 23.0f}, // Bit Depth 12
    {14, 2.0f / 63.0f},  // SR Reduction 3
    {16, 0.3f},          // Leveler
    {17, 0.4f},          // Quant
    {18, 0.5f},          // Trans
};

// Two seconds of a decaying tone burst every 250 ms over quiet noise, the same every run.
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> signal (2, static_cast<int> (2.0 * sampleRate));
    juce::Random noise (1234);
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        const auto sinceHit = std::fmod (t, 0.25);
        const auto tone = std::exp (-12.0 * sinceHit) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
        signal.setSample (0, i, static_cast<float> (0.6 * tone + 0.02 * (noise.nextFloat() - 0.5f)));
        signal.setSample (1, i, static_cast<float> (0.5 * tone * std::cos (t) + 0.02 * (noise.nextFloat() - 0.5f)));
    }
    return signal;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 int blockSize)
{
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    auto audio = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        plugin.processBlock (block, midi);
        midi.clear();
    }
    plugin.releaseResources();
    return audio;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

// An LV2 host lists parameters by URI, not in the plug-in's order, so tests find ours by name.
juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const char* name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;
    ADD_FAILURE() << "no parameter " << name;
    static juce::AudioParameterFloat missing ({"missing", 1}, "missing", 0.0f, 1.0f, 0.0f);
    return missing;
}

juce::AudioProcessorParameter& parameterAt (juce::AudioPluginInstance& plugin, int index)
{
    return parameterNamed (plugin, parameterTable[static_cast<size_t> (index)].name);
}

// Our parameters' normalised values, in our order.
std::vector<float> ourValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (const auto& expected : parameterTable)
        values.push_back (parameterNamed (plugin, expected.name).getValue());
    return values;
}

// An LV2 plug-in tells its host about values, its own or restored, inside a run.
void runOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.prepareToPlay (sampleRate, 512);
    plugin.processBlock (silence, midi);
    plugin.releaseResources();
}

void expectSameValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << parameterTable[i].name;
}
} // namespace

TEST (Lv2Host, ListsTheSameParametersAsTheVst3)
{
    const auto lv2 = loadLv2();
    const auto vst3 = loadVst3();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    EXPECT_EQ (lv2->getName(), "Brammolt");
    EXPECT_EQ (lv2->getLatencySamples(), 0);
    EXPECT_TRUE (lv2->acceptsMidi());

    // Ours, and the host's own bypass from the plug-in's "enabled" port.
    EXPECT_EQ (lv2->getParameters().size(), static_cast<int> (parameterTable.size()) + 1);
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& expected = parameterTable[i];
        SCOPED_TRACE (expected.name);
        auto& parameter = parameterNamed (*lv2, expected.name);
        const auto* reference = vst3->getParameters()[static_cast<int> (i)];
        ASSERT_EQ (reference->getName (100), expected.name);

        EXPECT_NEAR (parameter.getDefaultValue(), reference->getDefaultValue(), 1.0e-6f);
        EXPECT_NEAR (parameter.getValue(), reference->getValue(), 1.0e-6f);

        // An LV2 host reads ranges in the parameter's own units, and shows switch and
        // choice values by their labels.
        if (expectedChoices (expected) == 0)
        {
            EXPECT_FLOAT_EQ (parameter.getText (0.0f, 100).getFloatValue(), expected.start);
            EXPECT_FLOAT_EQ (parameter.getText (1.0f, 100).getFloatValue(), expected.end);
            EXPECT_NEAR (parameter.getText (parameter.getDefaultValue(), 100).getFloatValue(), expected.defaultValue,
                         1.0e-4f);
        }
        else
        {
            EXPECT_TRUE (parameter.isDiscrete());
            EXPECT_EQ (parameter.getNumSteps(), expectedChoices (expected));
            EXPECT_EQ (parameter.getNumSteps(), reference->getNumSteps());
            EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 100),
                       juce::String (expectedDefaultText (expected)));
        }
    }

    juce::StringArray shown;
    for (int step = 0; step < 9; ++step)
        shown.add (parameterNamed (*lv2, "Subdivision").getText (static_cast<float> (step) / 8.0f, 100));
    EXPECT_EQ (shown, juce::StringArray (subdivisionNames.data(), static_cast<int> (subdivisionNames.size())));

    // RDF keeps no order, so a host sorts what it reads; the plug-in's description lists
    // the parameters in the plug-in's order for hosts that keep the document's.
    const auto description = bundleFromEnvironment ("BRAMMOLT_LV2").getChildFile ("dsp.ttl").loadFileAsString();
    auto previous = -1;
    for (const auto& expected : parameterTable)
    {
        const auto at = description.indexOf ("rdfs:label \"" + juce::String (expected.name) + "\"");
        EXPECT_GT (at, previous) << expected.name;
        previous = at;
    }
}

TEST (Lv2Host, IsStereoAndRefusesOtherLayouts)
{
    const auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    for (const auto& set : {Set::create5point1(), Set::quadraphonic()})
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout)) << set.getDescription();
    }
}

TEST (Lv2Host, SoundsLikeTheVst3AtTwoBlockSizes)
{
    // Both instances start from one state, restored before prepare: an LV2 plug-in hears
    // parameter changes as events inside its next run, so values set on the host before
    // prepare would reach it one block late, where the VST3 already has them.
    const auto source = loadVst3();
    ASSERT_NE (source, nullptr);
    for (const auto& [index, value] : soundSettings)
        parameterAt (*source, index).setValueNotifyingHost (value);
    const auto settings = pluginBlocks::fromVst3State (hostStateOf (*source));
    ASSERT_GT (settings.getSize(), 8u);

    const auto input = testSignal();
    for (const auto blockSize : {64, 512})
    {
        SCOPED_TRACE (blockSize);
        const auto vst3 = loadVst3 (sampleRate, blockSize);
        const auto lv2 = loadLv2 (sampleRate, blockSize);
        ASSERT_NE (vst3, nullptr);
        ASSERT_NE (lv2, nullptr);
        restoreHostState (*vst3, pluginBlocks::intoVst3State (hostStateOf (*vst3), settings));
        restoreHostState (*lv2, pluginBlocks::intoLv2State (hostStateOf (*lv2), settings));
        const auto throughVst3 = render (*vst3, input, blockSize);
        const auto throughLv2 = render (*lv2, input, blockSize);
        EXPECT_EQ (ourValues (*lv2), ourValues (*vst3));

        EXPECT_GT (largestDifference (throughVst3, input), 0.05f) << "the settings change the sound";
        EXPECT_LE (largestDifference (throughLv2, throughVst3), 1.0e-6f);
    }
}

TEST (Lv2Host, StateComesBackInANewInstanceAndCrossesFormats)
{
    // A new instance starts on the first preset it finds.
    TemporaryHome home;
    const auto lead = home.presetRoot().getChildFile ("Factory/Lead.shd");
    lead.getParentDirectory().createDirectory();
    lead.replaceWithText (R"(<BrammoltV2><PARAM id="Drive" value="3"/></BrammoltV2>)");

    auto source = loadLv2();
    ASSERT_NE (source, nullptr);
    const std::pair<int, float> moved[] = {{0, 0.25f}, {3, 1.0f}, {11, 0.5f}, {12, 0.3f}, {13, 7.0f / 23.0f}};
    for (const auto& [index, value] : moved)
        parameterAt (*source, index).setValueNotifyingHost (value);

    // What the instance holds: the defaults, the preset's Drive 3 and the moved values. The
    // host's own view of the preset's values may lag: a plug-in tells an LV2 host only of
    // changes, and the first preset is loaded before the host listens.
    std::vector<float> values;
    for (const auto& expected : parameterTable)
        values.push_back (parameterNamed (*source, expected.name).getDefaultValue());
    values[2] = 2.0f / 7.0f;
    for (const auto& [index, value] : moved)
        values[static_cast<size_t> (index)] = value;

    // Values set on an LV2 host travel to the plug-in inside a run.
    runOneBlock (*source);

    const auto saved = hostStateOf (*source);
    const auto block = pluginBlocks::fromLv2State (saved);
    ASSERT_GT (block.getSize(), 8u);
    ASSERT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrammoltV2");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "Lead");
    source.reset();

    // Without the file, what comes back comes from the saved state alone.
    lead.deleteFile();

    const auto sameFormat = loadLv2();
    ASSERT_NE (sameFormat, nullptr);
    restoreHostState (*sameFormat, saved);
    runOneBlock (*sameFormat);
    expectSameValues (ourValues (*sameFormat), values);
    EXPECT_EQ (pluginBlocks::fromLv2State (hostStateOf (*sameFormat)), block);

    // The block an LV2 host keeps restores in a VST3 host, and back again, byte for byte.
    const auto vst3 = loadVst3();
    ASSERT_NE (vst3, nullptr);
    restoreHostState (*vst3, pluginBlocks::intoVst3State (hostStateOf (*vst3), block));
    expectSameValues (ourValues (*vst3), values);
    const auto vst3Block = pluginBlocks::fromVst3State (hostStateOf (*vst3));
    EXPECT_EQ (vst3Block, block);

    const auto backInLv2 = loadLv2();
    ASSERT_NE (backInLv2, nullptr);
    restoreHostState (*backInLv2, pluginBlocks::intoLv2State (hostStateOf (*backInLv2), vst3Block));
    runOneBlock (*backInLv2);
    expectSameValues (ourValues (*backInLv2), values);
    EXPECT_EQ (pluginBlocks::fromLv2State (hostStateOf (*backInLv2)), block);
}

TEST (Lv2Host, DamagedStateChangesNothing)
{
    const auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    parameterAt (*plugin, 2).setValueNotifyingHost (0.5f);
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    plugin->prepareToPlay (sampleRate, 512);
    silence.clear();
    plugin->processBlock (silence, midi);

    const auto good = hostStateOf (*plugin);
    const auto block = pluginBlocks::fromLv2State (good);
    const auto before = pluginBlocks::fromLv2State (hostStateOf (*plugin));

    juce::MemoryBlock truncated (block.getData(), block.getSize() / 2);
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), wrongRoot);
    const juce::String notTurtle = "this is not a state";
    const std::pair<const char*, juce::MemoryBlock> damaged[] = {
        {"half a block", pluginBlocks::intoLv2State (good, truncated)},
        {"another root", pluginBlocks::intoLv2State (good, wrongRoot)},
        {"random bytes", pluginBlocks::intoLv2State (good, juce::MemoryBlock ("\x01\x02\x03\x04garbage", 11))},
        {"not Turtle", juce::MemoryBlock (notTurtle.toRawUTF8(), notTurtle.getNumBytesAsUTF8())},
        // Hostile documents go through the same guards as in the other formats.
        {"recursive entity",
         pluginBlocks::intoLv2State (
             good, blockOf (R"(<!DOCTYPE BrammoltV2 [<!ENTITY a "x&a;">]><BrammoltV2 currentPresetName="&a;"/>)"))},
        {"repeated attribute",
         pluginBlocks::intoLv2State (good,
                                     blockOf (R"(<BrammoltV2><PARAM id="Rate" value="2" value="nan"/></BrammoltV2>)"))},
        {"processing instruction then text",
         pluginBlocks::intoLv2State (
             good, blockOf (R"(<BrammoltV2 presetName="X" presetFolder="User"><?x?>y</BrammoltV2>)"))},
        {"processing instruction in a PARAM",
         pluginBlocks::intoLv2State (
             good, blockOf (R"(<BrammoltV2><PARAM id="Rate" value="2"><?x?>&amp;</PARAM></BrammoltV2>)"))},
        {"control character in a PARAM id",
         pluginBlocks::intoLv2State (good, blockOf ("<BrammoltV2><PARAM id=\"Rate\x01\" value=\"2\"/></BrammoltV2>"))},
    };
    for (const auto& [what, state] : damaged)
    {
        restoreHostState (*plugin, state);
        silence.clear();
        plugin->processBlock (silence, midi);
        EXPECT_EQ (pluginBlocks::fromLv2State (hostStateOf (*plugin)), before) << what;
    }
    plugin->releaseResources();
}

TEST (Lv2Host, RunDoesNotAllocate)
{
    const auto plugin = loadLv2 (sampleRate, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, 256);

    auto input = testSignal();
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (64);
    const auto run = [&] (int index)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, (index * 256) % (input.getNumSamples() - 256), 256);
        plugin->processBlock (block, midi);
        midi.clear();
    };
    for (int i = 0; i < 8; ++i)
        run (i);

    // Parameter changes and a Freeze note arrive inside the counted runs, as a host sends them.
    std::size_t allocations = 0;
    for (int i = 8; i < 200; ++i)
    {
        if (i % 10 == 0)
            parameterAt (*plugin, 1).setValueNotifyingHost (static_cast<float> (i % 100) / 100.0f);
        if (i % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 17);
        const AllocationCounter counter;
        run (i);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
    plugin->releaseResources();
}
