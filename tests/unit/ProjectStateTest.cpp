/*
 * Checks the save and restore of a processor's state block. A saved block carries each parameter
 * value plus the preset library's current name, folder and snapshot, and it must reload into a new
 * instance unchanged. The fixture holds a TemporaryHome whose preset root every test writes into.
 * instanceWithLead writes a Factory preset before it constructs a processor, so that the processor
 * starts on that preset, and then moves one value away from it. The tests cover the byte layout of
 * the block, round trips, blocks that must be rejected without any effect, how the snapshot is
 * parsed, and unknown or missing parameters.
 */
#include "helpers/PresetFiles.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
class ProjectStateTest : public testing::Test
{
protected:
    // Builds a path below the temporary home's preset root, for example preset ("Factory",
    // "Lead.shd") gives <root>/Factory/Lead.shd.
    juce::File preset (const char* folder, const char* fileName) const
    {
        return home.presetRoot().getChildFile (folder).getChildFile (fileName);
    }

    // An instance whose library has "Lead" in "Factory" loaded, with "Chaos" moved since.
    std::unique_ptr<BrammoltProcessor> instanceWithLead()
    {
        // The file has to exist before the processor is built, because the tests expect the
        // instance to have Lead loaded as soon as it is constructed.
        writePreset (preset ("Factory", "Lead.shd"), presetText ({ { "Drive", "3" }, { "Rate", "2.5" } }));
        auto processor = std::make_unique<BrammoltProcessor>();
        // Moving Chaos after the load makes the live values differ from the library's snapshot,
        // which the snapshot and isModified checks rely on.
        setValue (*processor, "Chaos", 0.5f);
        return processor;
    }

    // Declared as a member so the temporary home and its preset files last for the whole test
    // body.
    TemporaryHome home;
};

// Matches the tag without regard to case, so a lowercase "presetsnapshot" also counts and a
// duplicate under either spelling is caught.
int countSnapshotElements (const juce::XmlElement& xml)
{
    int count = 0;
    for (const auto* child : xml.getChildIterator())
        count += child->getTagName().equalsIgnoreCase ("PresetSnapshot") ? 1 : 0;
    return count;
}
} // namespace

TEST_F (ProjectStateTest, FreshInstanceSavesUnsavedStateInTheBlockLayout)
{
    BrammoltProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // A valid block holds 4 magic bytes, a 4-byte length, at least one text byte and a trailing
    // zero, so its size must be over 9.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts only the text, leaving out the magic, the length field itself and
    // the trailing zero: a 1009-byte block stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    // containsAnyOf rejects either character on its own, so the XML must be written without line
    // breaks.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrammoltV2");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "-- unsaved --");
    // The folder attribute is written even when it is empty, so hasAttribute tells it apart from a
    // missing one.
    EXPECT_TRUE (xml->hasAttribute ("currentPresetFolder"));
    EXPECT_EQ (xml->getStringAttribute ("currentPresetFolder"), "");
    EXPECT_EQ (countSnapshotElements (*xml), 0);
    // With nothing loaded, the children are exactly one PARAM per parameter and no snapshot
    // element.
    EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (ParameterIds::all.size()));
    for (const auto* id : ParameterIds::all)
        EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << id;

    // Hosts compare saved states to tell whether a project changed.
    EXPECT_EQ (stateOf (processor), block);
}

TEST_F (ProjectStateTest, SaveAfterLoadCarriesThePresetAndItsSnapshot)
{
    const auto processor = instanceWithLead();
    const auto xml = xmlOf (stateOf (*processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "Lead");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetFolder"), "Factory");

    // The snapshot is expected as the last child, after all the PARAM elements.
    const auto* snapshot = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_EQ (snapshot->getTagName(), "PresetSnapshot");
    ASSERT_EQ (snapshot->getNumAttributes(), static_cast<int> (ParameterIds::all.size()));
    const auto& expected = processor->presetLibrary.getSnapshot();
    for (int i = 0; i < snapshot->getNumAttributes(); ++i)
        EXPECT_EQ (static_cast<float> (snapshot->getDoubleAttribute ("p" + juce::String (i))), expected[i]) << i;
    // Chaos was moved after the load, so the saved snapshot holds the preset's values and not the
    // live ones.
    EXPECT_NE (expected, normalisedValues (*processor));
}

TEST_F (ProjectStateTest, NewInstanceGetsBackEveryParameterAndThePreset)
{
    const auto source = instanceWithLead();
    setValue (*source, "Freeze", 1.0f);
    setValue (*source, "Subdivision", 4.0f);
    setValue (*source, "Bit Depth", 8.0f);
    setValue (*source, "BPM", 97.3f);
    setValue (*source, "Input Gain", -12.345f);
    const auto block = stateOf (*source);

    // With the file gone the new instance starts unsaved, and the restored preset is not listed.
    preset ("Factory", "Lead.shd").deleteFile();
    BrammoltProcessor target;
    ASSERT_EQ (target.presetLibrary.getCurrentIndex(), -1);
    restore (target, block);

    EXPECT_EQ (normalisedValues (target), normalisedValues (*source));
    EXPECT_EQ (target.presetLibrary.getCurrentName(), "Lead");
    EXPECT_EQ (target.presetLibrary.getCurrentFolder(), "Factory");
    // Restoring the name and folder does not look the preset up in the library, so the index stays
    // at -1.
    EXPECT_EQ (target.presetLibrary.getCurrentIndex(), -1);
    EXPECT_EQ (target.presetLibrary.getSnapshot(), source->presetLibrary.getSnapshot());
    // The restored snapshot still differs from the restored values (Chaos was moved), so the
    // preset counts as modified.
    EXPECT_TRUE (target.presetLibrary.isModified());
    // Saving again must give the identical bytes, which proves that nothing was lost or reordered
    // on the way through.
    EXPECT_EQ (stateOf (target), block);
}

TEST_F (ProjectStateTest, UnusableBlocksChangeNothing)
{
    const auto processor = instanceWithLead();
    auto other = xmlOf (stateOf (*processor));
    // The valid block differs from the live state in both name and Drive, so any partial
    // application of a corrupted copy would show in the comparisons.
    other->setAttribute ("currentPresetName", "Other");
    other->getChildByAttribute ("id", "Drive")->setAttribute ("value", 7.0);
    const auto valid = blockOf (*other);
    const auto text = textOf (valid);

    // Copies the valid block and overwrites one byte; index 3 is the last byte of the magic.
    const auto withByte = [&valid] (size_t index, juce::uint8 value) {
        auto block = valid;
        block[index] = static_cast<char> (value);
        return block;
    };
    // Overwrites the length field at offset 4; swapIfBigEndian keeps the stored bytes
    // little-endian on any host.
    const auto withLength = [&valid] (juce::uint32 length) {
        auto block = valid;
        const auto bytes = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&bytes, 4, 4);
        return block;
    };
    auto renamed = std::make_unique<juce::XmlElement> (*other);
    renamed->setTagName ("BrammoltV1");

    // 0x80000000 and 0xffffffff are huge as unsigned numbers and negative when read as signed
    // 32-bit; half the text length ends the XML partway through.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withByte (3, '?') },
        { "zero length", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "minus one length", withLength (0xffffffffu) },
        { "length cutting the text short", withLength (static_cast<juce::uint32> (text.getNumBytesAsUTF8() / 2)) },
        { "not xml", blockOf ("BrammoltV2: Drive=7") },
        { "unclosed root", blockOf ("<BrammoltV2 currentPresetName=\"Other\"><PARAM id=\"Drive\" value=\"7\"/>") },
        { "older state type", blockOf (*renamed) },
        { "another plug-in", blockOf ("<VST3PluginState><PARAM id=\"Drive\" value=\"7\"/></VST3PluginState>") },
        { "not UTF-8", blockOf ("<BrammoltV2 currentPresetName=\"Caf\xe9\"><PARAM id=\"Drive\" value=\"7\"/></BrammoltV2>") },
        { "UTF-8 cut inside a character", blockOf ("<BrammoltV2><PARAM id=\"Drive\" value=\"7\"/></BrammoltV2><!-- \xe2\x82") },
        { "nested too deep to parse safely", blockOf ("<BrammoltV2>" + juce::String::repeatedString ("<a>", 50000)
                                                      + "</BrammoltV2>") },
    };

    // The state and the library description are captured once, so that every rejected case is
    // compared against the same starting point.
    const auto before = stateOf (*processor);
    const auto library = describe (processor->presetLibrary);
    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        restore (*processor, block);
        EXPECT_EQ (stateOf (*processor), before);
        EXPECT_EQ (describe (processor->presetLibrary), library);
    }
    // A null pointer with a nonzero size must be ignored as well.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (stateOf (*processor), before);

    // The block they were made from is usable.
    restore (*processor, valid);
    EXPECT_FLOAT_EQ (valueOf (*processor, "Drive"), 7.0f);
    EXPECT_EQ (processor->presetLibrary.getCurrentName(), "Other");
}

TEST_F (ProjectStateTest, StateWithoutPresetNameRestoresParametersOnly)
{
    const auto processor = instanceWithLead();
    const auto library = describe (processor->presetLibrary);

    // Covers both an explicit unsaved name and no name attribute at all; in both, the folder and
    // snapshot present in the block must not reach the library.
    for (const auto* nameAttribute : { R"(currentPresetName="-- unsaved --")", "" })
    {
        SCOPED_TRACE (nameAttribute);
        // Drive is reset to 1 on each pass, so reading 7 afterwards proves that this pass's
        // restore applied the parameters.
        setValue (*processor, "Drive", 1.0f);
        restore (*processor, blockOf (juce::String ("<BrammoltV2 ") + nameAttribute + R"( currentPresetFolder="User">)"
                                      + R"(<PARAM id="Drive" value="7"/><PresetSnapshot p0="0.25" p1="0.5"/>)"
                                      + "</BrammoltV2>"));
        EXPECT_FLOAT_EQ (valueOf (*processor, "Drive"), 7.0f);
        EXPECT_EQ (describe (processor->presetLibrary), library);
    }
}

TEST_F (ProjectStateTest, SnapshotIsReadUpToTheFirstMissingIndex)
{
    struct Case
    {
        const char* name;
        juce::String children;
        juce::Array<float> expected; // empty: the snapshot stays as it was
    };
    juce::MemoryOutputStream flood;
    juce::Array<float> onePerParameter;
    flood << "<PresetSnapshot";
    // Writes 1900 attributes, far more than there are parameters; the expected result keeps only
    // one value per parameter.
    for (int i = 0; i < 1900; ++i)
        flood << " p" << i << "=\"" << (i % 100) / 100.0 << "\"";
    flood << "/>";
    for (size_t i = 0; i < ParameterIds::all.size(); ++i)
        onePerParameter.add (static_cast<float> (i / 100.0));

    // Reading stops at the first missing index: a gap at p5 keeps p0..p4, a missing p0 keeps the
    // old snapshot, text that is not a number reads as 0, and the first element matching in any
    // case wins.
    const Case cases[] = {
        { "gap at p5", R"(<PresetSnapshot p0="0.1" p1="0.2" p2="0.3" p3="0.4" p4="0.5" p6="0.7"/>)",
          { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f } },
        { "out of order", R"(<PresetSnapshot p2="0.3" p0="0.1" p1="0.2"/>)", { 0.1f, 0.2f, 0.3f } },
        { "no p0", R"(<PresetSnapshot p1="0.2" p2="0.3"/>)", {} },
        { "no snapshot", "", {} },
        { "not numbers", R"(<PresetSnapshot p0="loud" p1="nan" p2="0.25"/>)", { 0.0f, 0.0f, 0.25f } },
        { "first element counts", R"(<presetsnapshot p0="0.1"/><PresetSnapshot p0="0.9"/>)", { 0.1f } },
        { "one value per parameter at most", flood.toString(), onePerParameter },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Each case starts from a freshly loaded instance, so "previous" is always Lead's
        // snapshot.
        const auto processor = instanceWithLead();
        const auto previous = processor->presetLibrary.getSnapshot();

        const juce::String root = R"(<BrammoltV2 currentPresetName="Other" currentPresetFolder="User">)";
        restore (*processor, blockOf (root + testCase.children + "</BrammoltV2>"));

        // The name and folder are applied even in the cases where the snapshot is kept.
        EXPECT_EQ (processor->presetLibrary.getCurrentName(), "Other");
        EXPECT_EQ (processor->presetLibrary.getCurrentFolder(), "User");
        EXPECT_EQ (processor->presetLibrary.getSnapshot(), testCase.expected.isEmpty() ? previous : testCase.expected);
    }
}

TEST_F (ProjectStateTest, UnknownParamIsDroppedAndMissingParameterKeepsItsValue)
{
    BrammoltProcessor processor;
    setValue (processor, "Drive", 4.0f);
    auto expected = normalisedValues (processor);

    restore (processor,
             blockOf (R"(<BrammoltV2><PARAM id="Mystery" value="3"/><PARAM id="Chaos" value="0.5"/></BrammoltV2>)"));

    // Slot 6 of the normalised values is where the test expects Chaos, restored to 0.5; the other
    // values, Drive included, stay as before.
    expected.set (6, 0.5f);
    EXPECT_EQ (normalisedValues (processor), expected);
    // The unknown id is neither added to the parameter tree nor written back out on save.
    EXPECT_FALSE (processor.apvts.state.getChildWithProperty ("id", "Mystery").isValid());
    EXPECT_EQ (xmlOf (stateOf (processor))->getChildByAttribute ("id", "Mystery"), nullptr);
}

TEST_F (ProjectStateTest, SavedStateCarriesOnlyTheLibrarysSnapshot)
{
    const auto processor = instanceWithLead();
    restore (*processor, blockOf (R"(<BrammoltV2 currentPresetName="Old" currentPresetFolder="User">)"
                                  R"(<PresetSnapshot p0="0.1"/><presetsnapshot p0="0.2"/></BrammoltV2>)"));
    // The two elements differ only in case, and the first one (0.1) is the one read.
    ASSERT_EQ (processor->presetLibrary.getSnapshot(), juce::Array<float> (0.1f));

    // After a new capture the library's snapshot holds one value per parameter, and the save must
    // write exactly one snapshot element of that size.
    processor->presetLibrary.captureSnapshot();
    auto xml = xmlOf (stateOf (*processor));
    ASSERT_EQ (countSnapshotElements (*xml), 1);
    const auto* snapshot = xml->getChildByName ("PresetSnapshot");
    EXPECT_EQ (snapshot->getNumAttributes(), static_cast<int> (ParameterIds::all.size()));
    EXPECT_EQ (static_cast<float> (snapshot->getDoubleAttribute ("p0")), processor->presetLibrary.getSnapshot()[0]);

    // Without a snapshot of its own the library writes none, whatever the tree inherited.
    preset ("Factory", "Lead.shd").deleteFile();
    BrammoltProcessor fresh;
    restore (fresh,
             blockOf (R"(<BrammoltV2 currentPresetName="-- unsaved --"><PresetSnapshot p0="0.1"/></BrammoltV2>)"));
    xml = xmlOf (stateOf (fresh));
    EXPECT_EQ (countSnapshotElements (*xml), 0);
}
