/*
 * Checks that a saved host state carries every parameter, and the preset it was loaded from, into
 * a new instance. The source loads a factory preset from a TemporaryHome, has parameters moved,
 * and saves. The target starts without the preset file, restores the block, and must give back the
 * same parameter values and the same plug-in XML.
 */
#include "ExpectedParameters.h"
#include "HostTestSupport.h"
#include "helpers/TemporaryHome.h"

namespace
{
juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// Ours, without a bypass parameter the host may add.
std::vector<float> ourValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    // Reads normalised values in table order.
    for (int i = 0; i < static_cast<int> (parameterTable.size()); ++i)
        values.push_back (plugin.getParameters()[i]->getValue());
    return values;
}
} // namespace

TEST (HostState, NewInstanceGetsBackEveryParameterAndThePreset)
{
    TemporaryHome home;
    const auto lead = home.presetRoot().getChildFile ("Factory/Lead.shd");
    lead.getParentDirectory().createDirectory();
    lead.replaceWithText (R"(<BrammoltV2><PARAM id="Drive" value="3"/><PARAM id="Rate" value="2.5"/></BrammoltV2>)");

    auto source = loadBuiltPlugin();
    ASSERT_NE (source, nullptr);
    auto& parameters = source->getParameters();
    ASSERT_GE (parameters.size(), static_cast<int> (parameterTable.size()));
    // Parameter 2 at 2/7 shows the Lead file's values were applied when the instance was made.
    EXPECT_NEAR (parameters[2]->getValue(), 2.0f / 7.0f, 1.0e-6f) << "the first preset is loaded";
    const auto atLoad = ourValues (*source);

    // Input Gain, Freeze, Chaos, Subdivision, BPM, Bit Depth, Trans, Grid Lock: moved as automation would.
    for (const auto& [index, value] : { std::pair { 0, 0.25f }, { 3, 1.0f }, { 6, 0.5f }, { 11, 0.5f }, { 12, 0.3f },
                                        { 13, 7.0f / 23.0f }, { 18, 0.9f }, { 19, 1.0f } })
        parameters[index]->setValueNotifyingHost (value);
    const auto values = ourValues (*source);
    const auto saved = hostStateOf (*source);

    const auto savedXml = pluginStateXml (saved);
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getTagName(), "BrammoltV2");
    EXPECT_EQ (savedXml->getStringAttribute ("currentPresetName"), "Lead");
    EXPECT_EQ (savedXml->getStringAttribute ("currentPresetFolder"), "Factory");
    const auto* snapshot = savedXml->getChildByName ("PresetSnapshot");
    ASSERT_NE (snapshot, nullptr);
    // The snapshot has one p<i> attribute per table entry. It holds the values as the preset
    // loaded them, not the moved ones, so it records the preset while the parameters carry the
    // edits.
    ASSERT_EQ (snapshot->getNumAttributes(), static_cast<int> (parameterTable.size()));
    for (int i = 0; i < snapshot->getNumAttributes(); ++i)
    {
        const auto value = snapshot->getDoubleAttribute ("p" + juce::String (i));
        EXPECT_NEAR (value, atLoad[static_cast<size_t> (i)], 1.0e-6) << i;
    }
    // The source is freed before the target is made, so only the saved block links the two.
    source.reset();

    // Without the file the new instance starts from the defaults, so what comes back comes
    // from the saved state alone.
    lead.deleteFile();
    auto target = loadBuiltPlugin();
    ASSERT_NE (target, nullptr);
    // Confirms the target found no preset, so a Lead seen later can only come from the restored
    // state.
    ASSERT_EQ (pluginStateXml (hostStateOf (*target))->getStringAttribute ("currentPresetName"), "-- unsaved --");

    target->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    const auto restored = ourValues (*target);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (restored[i], values[i], 1.0e-6f) << i;

    const auto restoredXml = pluginStateXml (hostStateOf (*target));
    ASSERT_NE (restoredXml, nullptr);
    // Equal XML means the name, folder, snapshot and everything else in the plug-in's state came
    // back.
    EXPECT_EQ (restoredXml->toString(), savedXml->toString());
}
