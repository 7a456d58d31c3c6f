/*
 * Feeds hostile XML to the built bundle in two ways: wrapped as a host's project state, and
 * written as a factory preset file that a new instance finds when it loads. hostileDocuments
 * supplies the shared cases. The state tests compare saved blocks byte for byte against an earlier
 * save or a plain reference. The preset test compares a new instance against one loaded after the
 * file is gone.
 */
#include "ExpectedParameters.h"
#include "HostTestSupport.h"
#include "helpers/StateBlockBytes.h"
#include "helpers/TemporaryHome.h"

#include <functional>
#include <sys/stat.h>

// Projects and preset files someone else made, opened through the built bundle as a host
// opens them: each is refused or taken, the host stays alive, and what is taken saves as it
// restores.
namespace
{
juce::MemoryBlock pluginBlock (const juce::String& text)
{
    return blockOf (text.toStdString());
}

// What a VST3 host keeps in its project: the component's state in base64 inside its own block.
juce::MemoryBlock hostBlock (const juce::MemoryBlock& componentState)
{
    // Uses the same tag and child that pluginStateXml reads back, and copyXmlToBinary writes the
    // VC2! header, length and text layout that xmlInBlock parses.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Collects the bytes first and decodes them once, so a multi-byte unit stays whole. A count of
// zero or less gives an empty string.
juce::String repeated (const char* utf8Unit, int count)
{
    std::string text;
    while (--count >= 0)
        text += utf8Unit;
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Writes one p<i> attribute at 0.5 for each table entry, then extra x<i> attributes with empty
// values. With extra set to 0 it is a snapshot of exactly the table's size, the plain case the
// floods are measured against.
juce::String snapshotFlood (int extra)
{
    std::string text = "<PresetSnapshot";
    for (size_t i = 0; i < parameterTable.size(); ++i)
        text += " p" + std::to_string (i) + "=\"0.5\"";
    for (int i = 0; i < extra; ++i)
        text += " x" + std::to_string (i) + "=\"\"";
    return text + "/>";
}

// extraAttributes land inside the root's start tag and extraChildren after the Rate PARAM, so one
// builder gives both attribute floods and element floods.
juce::String presetState (const juce::String& extraChildren, const juce::String& extraAttributes = {})
{
    return R"(<BrammoltV2 currentPresetName="Lead" currentPresetFolder="User")" + extraAttributes +
           R"(><PARAM id="Rate" value="3"/>)" + extraChildren + "</BrammoltV2>";
}

// Attributes whose values are all quotes: each would be written back as six characters.
juce::String quoteFlood (int count)
{
    juce::String text;
    // Fifty attributes of 4000 quotes each hold 200000 quotes, which would be written back as
    // 1200000 characters.
    for (int i = 0; i < count; ++i)
        text << " q" << i << "='" << repeated ("\"", 4000) << "'";
    return text;
}

juce::String withPreset (const juce::String& content)
{
    return R"(<BrammoltV2 presetName="X" presetFolder="User">)" + content + "</BrammoltV2>";
}

struct Document
{
    const char* kind;
    juce::String text;
};

const std::vector<Document>& hostileDocuments()
{
    // Built once and shared by all three tests. The nested entities expand d to 10 × 10 × 10
    // copies of a's ten characters, 10000 in all. The reference name is 300000 characters written
    // as 1800000. The flooded snapshot carries 100000 unknown attributes, against 1900 in the
    // flood that is taken.
    static const std::vector<Document> documents{
        {"recursive entity", R"(<!DOCTYPE BrammoltV2 [<!ENTITY a "x&a;">]><BrammoltV2 currentPresetName="&a;"/>)"},
        {"nested entities",
         R"(<!DOCTYPE BrammoltV2 [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
         R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)"
         R"(<BrammoltV2 currentPresetName="&d;"><PARAM id="Rate" value="3"/></BrammoltV2>)"},
        {"repeated attribute", R"(<BrammoltV2><PARAM id="Rate" value="2" value="nan"/></BrammoltV2>)"},
        {"over-long name", "<BrammoltV2 currentPresetName=\"" + repeated ("\xc3\xa9", 200) + "\"/>"},
        {"long name as references", "<BrammoltV2 currentPresetName=\"" + repeated ("&#233;", 300000) + "\"/>"},
        {"flooded snapshot", presetState (snapshotFlood (100000))},
        {"processing instruction then text", withPreset ("<?x?>y")},
        {"text around a processing instruction", withPreset ("a<?x?>b")},
        {"processing instruction then a reference", withPreset ("<?x?>&amp;")},
        {"processing instruction, comment, text", withPreset ("<?x?><!--c-->y")},
        {"processing instruction in a PARAM", withPreset (R"(<PARAM id="Rate" value="2"><?x?>y</PARAM>)")},
        {"control character in a PARAM id", withPreset ("<PARAM id=\"Rate\x01\" value=\"2\"/>")},
    };
    return documents;
}
} // namespace

TEST (HostileDocuments, StateBlocksAreRefusedWithoutHarm)
{
    TemporaryHome home;
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    // Moves one parameter off its default, so a refused document cannot pass just because the
    // plug-in fell back to defaults.
    plugin->getParameters()[6]->setValueNotifyingHost (0.5f);
    const auto before = stateOf (*plugin);

    for (const auto& document : hostileDocuments())
    {
        SCOPED_TRACE (document.kind);
        restore (*plugin, hostBlock (pluginBlock (document.text)));
        // Byte-for-byte equality: a refused document must change nothing in the saved state.
        EXPECT_EQ (stateOf (*plugin), before);
    }
}

TEST (HostileDocuments, WhatIsTakenSavesAsAPlainState)
{
    TemporaryHome home;
    auto plain = loadBuiltPlugin();
    ASSERT_NE (plain, nullptr);
    restore (*plain, hostBlock (pluginBlock (presetState (snapshotFlood (0)))));
    const auto plainSave = stateOf (*plain);

    // Within what a document may hold, so each is taken; only what Brammolt knows is kept.
    const Document floods[] = {
        {"flooded snapshot", presetState (snapshotFlood (1900))},
        {"values full of quotes", presetState (snapshotFlood (0), quoteFlood (50))},
        {"unknown elements and parameters",
         presetState (R"(<PARAM id="Mystery" value="1"/><Extra a="&quot;"><PARAM id="Drive" value="2"/></Extra>)" +
                      snapshotFlood (0))},
    };
    for (const auto& flood : floods)
    {
        SCOPED_TRACE (flood.kind);
        auto flooded = loadBuiltPlugin();
        ASSERT_NE (flooded, nullptr);
        restore (*flooded, hostBlock (pluginBlock (flood.text)));
        const auto saved = stateOf (*flooded);
        // The flood's unknown attributes and unknown elements must all be dropped, leaving the
        // same bytes as the plain state.
        EXPECT_EQ (saved, plainSave);

        auto reopened = loadBuiltPlugin();
        ASSERT_NE (reopened, nullptr);
        // Restoring the saved block into a fresh instance and saving again must give the block
        // back unchanged.
        restore (*reopened, saved);
        EXPECT_EQ (stateOf (*reopened), saved);
    }
}

TEST (HostileDocuments, NewInstanceSkipsPresetFilesItCannotUse)
{
    // A reader that opens a FIFO with no writer blocks, and /dev/zero never ends, so either would
    // stall a plug-in that reads them as it loads.
    const auto fifo = [] (const juce::File& file) { return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; };
    const auto zeroLink = [] (const juce::File& file)
    { return juce::File ("/dev/zero").createSymbolicLink (file, true); };

    struct Case
    {
        const char* kind;
        std::function<bool (const juce::File&)> make;
    };
    std::vector<Case> cases{{"FIFO", fifo}, {"link to /dev/zero", zeroLink}};
    for (const auto& document : hostileDocuments())
        cases.push_back (
            {document.kind, [text = document.text] (const juce::File& file) { return file.replaceWithText (text); }});

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.kind);
        TemporaryHome home;
        const auto factory = home.presetRoot().getChildFile ("Factory");
        ASSERT_TRUE (factory.createDirectory());
        ASSERT_TRUE (testCase.make (factory.getChildFile ("A Hostile One.shd")));

        // The first preset is the one a new instance loads.
        auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        // The file is removed only after the first instance has loaded, so the reference shows
        // what a new instance does with no preset file; equal states mean the hostile file was
        // skipped.
        factory.getChildFile ("A Hostile One.shd").deleteFile();
        auto reference = loadBuiltPlugin();
        ASSERT_NE (reference, nullptr);
        EXPECT_EQ (stateOf (*plugin), stateOf (*reference));
    }
}
