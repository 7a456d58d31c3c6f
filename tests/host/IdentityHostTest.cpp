/*
 * Checks what a host learns of the built bundle: its description and moduleinfo.json, its name,
 * MIDI and channel counts, and its programs. It also checks each parameter against parameterTable
 * through ExpectedParameters.h, and which bus layouts the plug-in accepts.
 */
#include "ExpectedParameters.h"
#include "HostTestSupport.h"
#include "helpers/BusLayouts.h"

TEST (HostIdentity, HostSeesTheBundleAsAnEffect)
{
    juce::String error;
    const auto description = HostedPlugin::describe (builtBundle(), error);
    ASSERT_NE (description, nullptr) << error;

    EXPECT_EQ (description->name, "Brammolt");
    EXPECT_EQ (description->manufacturerName, "Quillfen");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    // Only a substring is required, so the category may hold more than Fx.
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_TRUE (builtBundle().getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());
}

TEST (HostIdentity, ParametersProgramsAndMidiAsAHostSeesThem)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Brammolt");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // JUCE's VST3 client publishes a program list only for more than one program, so a
    // host sees either none or our single "Default".
    EXPECT_LE (plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "Default");
    }


    // A VST3 host may add its own bypass parameter after ours; ours come first, in order.
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), static_cast<int> (parameterTable.size()));
    for (int i = 0; i < static_cast<int> (parameterTable.size()); ++i)
    {
        // Index i of the host's list must be entry i of the table, because the table is in host
        // order.
        const auto* parameter = parameters[i];
        const auto& expected = parameterTable[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (parameter->getName (100), expected.name);
        // Both the freshly loaded value and the default rendered through getText must read as the
        // table's default text. For example, a continuous default of 0.5 reads as 0.50 and a
        // switch default of 1 as On.
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (expectedDefaultText (expected)));
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100),
                   juce::String (expectedDefaultText (expected)));
        // Both sides are trimmed, so padding around a unit does not matter.
        EXPECT_EQ (parameter->getLabel().trim(), juce::String (expected.unit).trim());
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST (HostIdentity, OnlyMonoAndStereoLayoutsAreAccepted)
{
    const auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    // Each case names an input set and an output set and whether that pair must be accepted.
    for (const auto& layout : busLayoutCases())
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout.layout()), layout.accepted)
            << layout.input.getDescription() << " -> " << layout.output.getDescription();
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
}
