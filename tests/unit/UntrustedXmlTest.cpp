/*
 * Tests UntrustedXml::parse and UntrustedXml::parseFile against both accepted and refused input.
 * The first test feeds in text the plug-in writes itself, plus hand-written documents, and expects
 * a document back with an empty problem. The second test feeds in constructs that must be refused,
 * and checks for a null document and a problem that names the cause. The last test checks that
 * parseFile reads only regular files no larger than maximumBytes, and that it follows symbolic
 * links to such files.
 */
#include "presets/UntrustedXml.h"
#include "helpers/PresetFiles.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Appends unit count times; the pre-decrement makes a count of zero or less return an empty
// string. For count 2, --count gives 1 (append), then 0 (append), then -1 (stop).
std::string repeated (const std::string& unit, int count)
{
    std::string text;
    while (--count >= 0)
        text += unit;
    return text;
}

// Passes the string's own buffer and byte length, so embedded bytes reach the parser unchanged.
UntrustedXml::Parsed parseText (const std::string& text)
{
    return UntrustedXml::parse (text.data(), text.size());
}
} // namespace

TEST (UntrustedXml, TakesWhatPresetsAndStatesHold)
{
    TemporaryHome home;
    BrammoltProcessor processor;
    // The name mixes an apostrophe, an ampersand, quotes, non-ASCII UTF-8 and angle brackets, all
    // characters XML text has to escape, so both the saved state and the preset file must come
    // back through the parser.
    processor.presetLibrary.savePreset (juce::String::fromUTF8 ("Don't & \"\xc3\x9cn\xc3\xaf"
                                                                "c\xc3\xb8"
                                                                "d\xc3\xa9\" <1>"),
                                        "User");
    const auto saved = stateOf (processor);

    // The first two documents come from the plug-in's own state and preset writers. The last two
    // are written by hand and cover a byte order mark, an XML declaration, a comment, a
    // single-quoted attribute, CDATA, and decimal, hexadecimal and named references.
    const std::string documents[] = {
        textOf (saved).toStdString(),
        processor.presetLibrary.getEntries()[0].file.loadFileAsString().toStdString(),
        "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!-- by hand -->\n<BrammoltV2 presetName='A'>"
        "<PARAM id=\"Rate\" value=\"2\"/><![CDATA[<x>]]></BrammoltV2>",
        "<BrammoltV2 currentPresetName=\"&#233;&#x1F600;&amp;&lt;&gt;&quot;&apos;\"/>",
    };
    for (const auto& text : documents)
    {
        const auto parsed = parseText (text);
        EXPECT_NE (parsed.document, nullptr) << text << ": " << parsed.problem;
        EXPECT_EQ (parsed.problem, "");
    }
}

TEST (UntrustedXml, RefusesHostileDocumentsWithAReason)
{
    struct Case
    {
        std::string text;
        juce::String problem;
    };
    // Each case pairs hostile text with a fragment the problem must contain. Any DOCTYPE is
    // refused outright, so recursive or expanding entities are never read. The reference limit is
    // checked on the whole document: eight values of 600 references each make 4800, though no
    // single value holds more than 600.
    const Case cases[] = {
        {R"(<!DOCTYPE BrammoltV2 [<!ENTITY a "x&a;">]><BrammoltV2 currentPresetName="&a;"/>)", "DOCTYPE"},
        {R"(<!DOCTYPE l [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><l v="&b;"/>)", "DOCTYPE"},
        {R"(<BrammoltV2><!ENTITY a "x"></BrammoltV2>)", "declaration"},
        {R"(<BrammoltV2 v="&a;"/>)", "reference"},
        {R"(<BrammoltV2 v="&amp"/>)", "reference"},
        {R"(<BrammoltV2>&unterminated</BrammoltV2>)", "reference"},
        {R"(<BrammoltV2 v="&#1114112;&#0;"/>)", "reference"},
        {R"(<BrammoltV2><PARAM id="Rate" value="2" value="7"/></BrammoltV2>)", "repeated"},
        {R"(<BrammoltV2 v="<PARAM/>"/>)", "'<'"},
        {R"(<BrammoltV2 v=2/>)", "quoted value"},
        {"<BrammoltV2 v=\"" + repeated ("\xc3\xa9", 300000) + "\"/>", "longer"},
        {"<BrammoltV2 v=\"" + repeated ("&#233;", 600) + "\" w=\"" + repeated ("&#233;", 600) + "\"/>" +
             repeated ("<a v=\"" + repeated ("&#233;", 600) + "\"/>", 6),
         "references"},
        {"<BrammoltV2" + repeated (" x=\"\"", 2) + "/>", "repeated"},
        {"<BrammoltV2><PresetSnapshot" +
             []
             {
                 // Uses distinct names x0 to x99999 so no attribute repeats, leaving the attribute
                 // count as the only reason to refuse.
                 std::string flood;
                 for (int i = 0; i < 100000; ++i)
                     flood += " x" + std::to_string (i) + "=\"\"";
                 return flood;
             }() +
             "/></BrammoltV2>",
         "attributes"},
        {repeated ("<a>", 2000), "elements"},
        {"<BrammoltV2 v=\"\xff\"/>", "UTF-8"},
        {"<BrammoltV2><PARAM", "unterminated"},
    };
    // Only the first characters are printed on failure, because some cases run to hundreds of
    // kilobytes.
    for (const auto& testCase : cases)
    {
        const auto parsed = parseText (testCase.text);
        EXPECT_EQ (parsed.document, nullptr) << testCase.text.substr (0, 120);
        EXPECT_TRUE (parsed.problem.contains (testCase.problem))
            << parsed.problem << " for " << testCase.text.substr (0, 80);
    }
}

TEST (UntrustedXml, ReadsRegularFilesOnlyAndNeverPastTheCap)
{
    TemporaryHome home;
    const auto folder = home.path();

    const auto fifo = folder.getChildFile ("pipe.shd");
    // A named pipe has a name like a preset but is not a regular file.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("zero.shd");
    // A link to /dev/zero, a device that yields bytes without end; the link is followed and the
    // target must be refused by its type.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto huge = folder.getChildFile ("huge.shd");
    {
        juce::FileOutputStream out (huge);
        out.writeText ("<BrammoltV2 v=\"", false, false, nullptr);
        // The value alone fills maximumBytes, so with the markup around it the file is past the
        // cap and must be refused by size.
        out.writeRepeatedByte (' ', static_cast<size_t> (UntrustedXml::maximumBytes));
        out.writeText ("\"/>", false, false, nullptr);
    }
    const auto linked = folder.getChildFile ("linked.shd");
    const auto good = writePreset (folder.getChildFile ("good.shd"), presetText ({{"Rate", "2"}}));
    ASSERT_TRUE (good.createSymbolicLink (linked, true));

    EXPECT_EQ (UntrustedXml::parseFile (fifo).problem, "it is not a regular file");
    EXPECT_EQ (UntrustedXml::parseFile (zero).problem, "it is not a regular file");
    EXPECT_EQ (UntrustedXml::parseFile (huge).problem, "it is larger than a preset can be");
    EXPECT_EQ (UntrustedXml::parseFile (folder.getChildFile ("missing.shd")).problem, "it cannot be opened");
    // A link to a regular preset file is accepted, so only the type of the target counts.
    EXPECT_NE (UntrustedXml::parseFile (linked).document, nullptr);
}
