/*
 * Checks the reader of saved preset and state XML. What the plugin writes must read back to the
 * same values, and unknown content must be dropped. Malformed or oversized documents must be
 * refused with a problem string, and only regular files within the size cap may be read. Helpers
 * pass a text to the in-memory reader and flatten a document's names, editor width, parameters and
 * snapshot into one line, so a whole result compares as a single string. The tests that save or
 * read files work inside a temporary home folder.
 */
#include "presets/PresetDocument.h"
#include "helpers/PresetFiles.h"
#include "helpers/StateBlocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace
{
// Concatenates unit count times; a count of 0 or less yields an empty string.
std::string repeated (const std::string& unit, int count)
{
    std::string text;
    while (--count >= 0)
        text += unit;
    return text;
}

PresetDocument::Reading readText (const std::string& text)
{
    // Texts go through the in-memory reader, with no file involved.
    return PresetDocument::read (text.data(), text.size());
}

// A document's known fields in one comparable line.
juce::String describe (const PresetDocument& document)
{
    juce::StringArray parts;
    for (const auto& [attribute, value] : document.names)
        parts.add (juce::String (attribute) + "=" + value);
    parts.add ("width=" + document.editorWidth);
    for (const auto& [id, value] : document.parameters)
        parts.add (juce::String (id) + ":" + (value.has_value() ? juce::String (*value) : juce::String ("default")));
    juce::StringArray snapshot;
    for (const auto value : document.snapshot)
        snapshot.add (juce::String (value));
    parts.add ("snapshot=" + snapshot.joinIntoString (","));
    return parts.joinIntoString (" | ");
}
} // namespace

TEST (PresetDocument, ReadsWhatBrammoltWritesToTheSameValues)
{
    TemporaryHome home;
    BrammoltProcessor processor;
    // A named preset saved into User writes both the preset file and the processor state. The name
    // mixes quotes, an ampersand, angle brackets and multibyte UTF-8, all of which must survive
    // escaping.
    setValue (processor, "Drive", 3.5f);
    setValue (processor, "Subdivision", 4.0f);
    processor.presetLibrary.savePreset (juce::String::fromUTF8 ("Don't & \"\xc3\x9cn\xc3\xaf"
                                                                "c\xc3\xb8"
                                                                "d\xc3\xa9\" <1>"),
                                        "User");
    const auto saved = stateOf (processor);
    const auto presetFile = processor.presetLibrary.getEntries()[0].file;

    // Both the state's text and the preset file itself must read.
    for (const auto& text : {textOf (saved), presetFile.loadFileAsString()})
    {
        const auto reading = readText (text.toStdString());
        ASSERT_TRUE (reading.document.has_value()) << reading.problem;
        // Real output stays below one hundredth of the size cap.
        EXPECT_LT (text.getNumBytesAsUTF8(), static_cast<size_t> (PresetDocument::maximumBytes / 100));

        // The framework's parser is trusted with what the framework's writer made: every
        // parameter comes back with the value written, in the order written.
        const auto xml = juce::parseXML (text);
        const auto& parameters = reading.document->parameters;
        ASSERT_EQ (parameters.size(), ParameterIds::all.size());
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // The parsed root's children come in parameter order, so child i is compared with the
            // i-th parameter read.
            const auto* written = xml->getChildElement (static_cast<int> (i));
            EXPECT_EQ (juce::String (parameters[i].id), written->getStringAttribute ("id"));
            ASSERT_TRUE (parameters[i].value.has_value());
            EXPECT_EQ (*parameters[i].value, written->getDoubleAttribute ("value"));
        }
    }
    // readFile reads from disk and must give the name the library reports as current.
    EXPECT_EQ (PresetDocument::readFile (presetFile).document->name (presetNameAttribute),
               processor.presetLibrary.getCurrentName());

    const auto state = *readText (textOf (saved).toStdString()).document;
    EXPECT_EQ (state.name (currentPresetNameAttribute), processor.presetLibrary.getCurrentName());
    EXPECT_EQ (state.name (currentPresetFolderAttribute), "User");
    // The editor width stored in state is expected to read back as 700.
    EXPECT_EQ (state.editorWidth, "700");
    EXPECT_EQ (juce::Array<float> (state.snapshot.data(), static_cast<int> (state.snapshot.size())),
               processor.presetLibrary.getSnapshot());
}

TEST (PresetDocument, KeepsOnlyWhatBrammoltKnows)
{
    struct Case
    {
        const char* what;
        std::string text;
        juce::String known;
    };
    // The cases show several rules. A byte order mark, XML declaration, comments, single quotes
    // and character references are accepted. A lowercase root is taken, but a lowercase param is
    // dropped. The first of several parameters with one id wins, and unknown or nested elements
    // fall away. Absent, NaN, infinite or overflowing values mean the default, out-of-range 300 is
    // kept and non-numeric text reads as 0.
    const Case cases[] = {
        {"what a hand or another editor may write",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- by hand -->\n"
         "<brammoltv2 presetName='A' currentPresetFolder=\"&#233;&#x1F600;&amp;&lt;&gt;&quot;&apos;\">\n"
         "  <PARAM value=\" 2.5 \" id=\"Rate\"/>\n</brammoltv2>\n<!-- done -->",
         juce::String::fromUTF8 ("presetName=A | currentPresetFolder=\xc3\xa9\xf0\x9f\x98\x80&<>\"' | width= | "
                                 "Rate:2.5 | snapshot=")},
        {"unknown attributes, elements and parameters are dropped",
         R"(<BrammoltV2 editorWidth="980" colour="red" presetFolder="User"><Extra><PARAM id="Drive" value="2"/></Extra>)"
         R"(<PARAM id="Mystery" value="3"/><param id="Chaos" value="1"/><PARAM id="Chaos" value="0.5" extra=""/>)"
         R"(<PARAM id="Chaos" value="0.25"/><PARAM value="7"/></BrammoltV2>)",
         "presetFolder=User | width=980 | Chaos:0.5 | snapshot="},
        {"values no parameter can hold mean the default",
         R"(<BrammoltV2><PARAM id="Drive" value="nan"/><PARAM id="Rate" value="1e39"/><PARAM id="Chaos"/>)"
         R"(<PARAM id="Trans" value="-inf"/><PARAM id="BPM" value="300"/><PARAM id="Quant" value="x"/></BrammoltV2>)",
         "width= | Drive:default | Rate:default | Chaos:default | Trans:default | BPM:300 | Quant:0 | snapshot="},
        {"the first snapshot, up to its first missing value",
         R"(<BrammoltV2><presetsnapshot p0="0.5" p1="nan" p2="1e39" p4="1" p01="9" x="1"/>)"
         R"(<PresetSnapshot p0="0.1"/></BrammoltV2>)",
         "width= | snapshot=0.5,0," + juce::String (std::numeric_limits<float>::max())},
    };
    // In the snapshot, NaN reads as 0 and 1e39 becomes the largest float; the missing p3 ends it,
    // so p4 and p01 play no part, and only the first snapshot element counts.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        const auto reading = readText (testCase.text);
        ASSERT_TRUE (reading.document.has_value()) << reading.problem;
        EXPECT_EQ (describe (*reading.document), testCase.known);
    }
}

TEST (PresetDocument, RefusesHostileDocumentsWithAReason)
{
    struct Case
    {
        std::string text;
        juce::String problem;
    };
    // Wraps content in a root the reader would otherwise accept, so each case fails only on what
    // it adds.
    const auto root = [] (const std::string& content)
    { return R"(<BrammoltV2 presetName="X" presetFolder="User">)" + content + "</BrammoltV2>"; };
    // Each case must be refused, with a problem message containing the listed words.
    const Case cases[] = {
        // Processing instructions: the framework's parser looped forever on some of these.
        {root ("<?x?>y"), "processing instruction"},
        {root ("a<?x?>b"), "text"},
        {root ("<?x?>&amp;"), "processing instruction"},
        {root ("<?x?><!--c-->y"), "processing instruction"},
        {root (R"(<PARAM id="Rate" value="2"><?x?>y</PARAM>)"), "processing instruction"},
        {"<?x?><BrammoltV2/>", "processing instruction"},
        {"<BrammoltV2/><?x?>", "processing instruction"},
        // Content our format never has.
        {root ("y"), "text"},
        {root ("&amp;"), "text"},
        {root (R"(<PARAM id="Rate" value="2">3</PARAM>)"), "text"},
        {root ("<![CDATA[]]>"), "CDATA"},
        // Declarations and entities.
        {R"(<!DOCTYPE BrammoltV2 [<!ENTITY a "x&a;">]><BrammoltV2 currentPresetName="&a;"/>)", "document type"},
        {R"(<!DOCTYPE l [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><l v="&b;"/>)", "document type"},
        {R"(<!DOCTYPE BrammoltV2 SYSTEM "/dev/zero"><BrammoltV2/>)", "document type"},
        {root (R"(<!ENTITY a "x">)"), "not well-formed"},
        {R"(<BrammoltV2 v="&a;"/>)", "undefined entity"},
        {R"(<BrammoltV2 v="&amp"/>)", "not well-formed"},
        {R"(<BrammoltV2 v="&#0;"/>)", "invalid character"},
        // What does not read back as it was written.
        {R"(<BrammoltV2><PARAM id="Rate" value="2" value="7"/></BrammoltV2>)", "duplicate attribute"},
        {"<BrammoltV2><PARAM id=\"Rate\x01\" value=\"2\"/></BrammoltV2>", "not well-formed"},
        {R"(<BrammoltV2><PARAM id="Rate&#1;" value="2"/></BrammoltV2>)", "invalid character"},
        {R"(<BrammoltV2 v="<PARAM/>"/>)", "not well-formed"},
        {R"(<BrammoltV2 v=2/>)", "not well-formed"},
        {"<BrammoltV2 v=\"\xff\"/>", "not well-formed"},
        {"<BrammoltV2 v=\"\xc3\"/>", "not well-formed"},
        {"<BrammoltV2><PARAM", "not well-formed"},
        {"", "empty"},
        // Beyond what any preset holds.
        {"<BrammoltV2 currentPresetName=\"" + repeated ("\xc3\xa9", 128) + "\"/>", "longer than a file name"},
        {"<BrammoltV2 v=\"" + repeated ("&#233;", 2100) + "\"/>", "value longer"},
        {"<BrammoltV2 " + repeated ("x", 300) + "=\"\"/>", "attribute name longer"},
        {"<BrammoltV2><" + repeated ("x", 300) + "/></BrammoltV2>", "element name longer"},
        {"<BrammoltV2><PresetSnapshot" +
             []
             {
                 // 2001 empty attributes on the snapshot element, one past the count the reader
                 // accepts.
                 std::string flood;
                 for (int i = 0; i < 2001; ++i)
                     flood += " x" + std::to_string (i) + "=\"\"";
                 return flood;
             }() +
             "/></BrammoltV2>",
         "more attributes"},
        {"<BrammoltV2>" + repeated ("<a/>", 1000) + "</BrammoltV2>", "more elements"},
        {repeated ("<BrammoltV2>", 33), "nested deeper"},
        {"<BrammoltV2 v=\"" + repeated (" ", static_cast<int> (PresetDocument::maximumBytes)) + "\"/>", "larger"},
        // Someone else's document.
        {R"(<Other><PARAM id="Drive" value="2"/></Other>)", "root element is <Other>"},
    };
    for (const auto& testCase : cases)
    {
        const auto reading = readText (testCase.text);
        // Only the first 120 bytes are printed, since some cases run to many kilobytes.
        EXPECT_FALSE (reading.document.has_value()) << testCase.text.substr (0, 120);
        EXPECT_TRUE (reading.problem.contains (testCase.problem))
            << reading.problem << " for " << testCase.text.substr (0, 80);
    }
}

TEST (PresetDocument, ReadsRegularFilesOnlyAndNeverPastTheCap)
{
    TemporaryHome home;
    const auto folder = home.path();

    const auto fifo = folder.getChildFile ("pipe.shd");
    // Opening a named pipe for reading blocks until a writer appears, so the reader must refuse it
    // by file type before opening it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("zero.shd");
    // A symbolic link to /dev/zero, a character device that never ends.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto huge = folder.getChildFile ("huge.shd");
    {
        juce::FileOutputStream out (huge);
        out.writeText ("<BrammoltV2 v=\"", false, false, nullptr);
        // The padding alone equals the cap, so with the surrounding text the file exceeds it.
        out.writeRepeatedByte (' ', static_cast<size_t> (PresetDocument::maximumBytes));
        out.writeText ("\"/>", false, false, nullptr);
    }
    const auto linked = folder.getChildFile ("linked.shd");
    const auto good = writePreset (folder.getChildFile ("good.shd"), presetText ({{"Rate", "2"}}));
    // A link to a regular file is followed and accepted, unlike the link to /dev/zero.
    ASSERT_TRUE (good.createSymbolicLink (linked, true));

    EXPECT_EQ (PresetDocument::readFile (fifo).problem, "it is not a regular file");
    EXPECT_EQ (PresetDocument::readFile (zero).problem, "it is not a regular file");
    EXPECT_EQ (PresetDocument::readFile (huge).problem, "it is larger than a preset can be");
    // A missing file is reported as one that cannot be opened.
    EXPECT_EQ (PresetDocument::readFile (folder.getChildFile ("missing.shd")).problem, "it cannot be opened");
    EXPECT_TRUE (PresetDocument::readFile (linked).document.has_value());
}
