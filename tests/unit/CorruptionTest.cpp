#include "helpers/PresetFiles.h"
#include "helpers/StateBlocks.h"
#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
constexpr juce::int64 seed = 20261212;

// The damage a truncated download, a bad disk, a buggy host or a hostile file brings.
juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
{
    static const juce::StringArray tokens{
        "<", ">", "/>", "\"", "=", "&amp;", "&#0;", "<!--", "<![CDATA[", "PARAM", "PresetSnapshot", " p5=\"",
        "value=\"nan\"", "id=\"Drive\"", "-1e999", "\xff\xfe", "\xc3", "\xf4\x90\x80\x80",
        // Declarations, entities and repeats a hostile file brings.
        "<!DOCTYPE BrammoltV2 [<!ENTITY a \"x&a;\">]>", "<!ENTITY b \"&a;&a;\">", "&a;", "&#1114112;", "&#x41;", "&",
        " value=\"7\"", " id=\"Rate\"", " currentPresetName=\"", " p0=\"0.5\" p0=\"nan\"",
        // Processing instructions, text and what grows when written back.
        "<?x?>", "y", "<?x?>y", "<?x?><!--c-->y", "<![CDATA[y]]>", " q=\"&quot;&quot;&quot;&quot;\"", "\x01", "&#1;"};
    static const auto quotes = juce::String::repeatedString ("&quot;", 200).toStdString();
    auto block = original;
    const auto size = static_cast<int> (block.getSize());

    switch (random.nextInt (7))
    {
        case 6:
        {
            // A flood of attributes (empty, or full of quotes that are written back six times
            // as long) or a long run of references at some place.
            std::string flood;
            const auto kind = random.nextInt (3);
            for (int n = random.nextInt (3000); --n >= 0;)
                flood += kind == 0   ? " x" + std::to_string (n) + "=\"\""
                         : kind == 1 ? " x" + std::to_string (n) + "=\"" + quotes + "\""
                                     : std::string ("&#233;");
            block.insert (flood.data(), flood.size(), static_cast<size_t> (random.nextInt (size)));
            break;
        }
        case 0:
            for (int n = 1 + random.nextInt (8); --n >= 0;)
                block[random.nextInt (size)] ^= static_cast<char> (1 + random.nextInt (255));
            break;
        case 1:
            block.setSize (static_cast<size_t> (random.nextInt (size)));
            break;
        case 2:
            for (int n = 1 + random.nextInt (512); --n >= 0;)
            {
                const auto byte = static_cast<char> (random.nextInt (256));
                block.append (&byte, 1);
            }
            break;
        case 3:
            for (int n = 1 + random.nextInt (4); --n >= 0;)
            {
                const auto& token = tokens[random.nextInt (tokens.size())];
                const auto at = static_cast<size_t> (random.nextInt (size));
                block.insert (token.toRawUTF8(), token.getNumBytesAsUTF8(), at);
            }
            break;
        case 4:
        {
            const juce::uint32 lengths[] = { 0x7fffffffu, 0xffffffffu, 0x80000000u, 1u,
                                             static_cast<juce::uint32> (size * 2),
                                             static_cast<juce::uint32> (random.nextInt()) };
            const auto length = juce::ByteOrder::swapIfBigEndian (lengths[random.nextInt (6)]);
            block.copyFrom (&length, 4, 4);
            break;
        }
        default:
        {
            const auto start = random.nextInt (size);
            const auto length = random.nextInt (size - start);
            block.insert (static_cast<const char*> (original.getData()) + start, static_cast<size_t> (length),
                          static_cast<size_t> (random.nextInt (size)));
            break;
        }
    }
    return block;
}

// Whether a document should be taken: the document reader accepts it.
bool isAcceptable (const char* text, size_t numBytes)
{
    return PresetDocument::read (text, numBytes).document.has_value();
}

// Whether a block should be taken: the header as laid out, then the text as a document.
bool isUsable (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    if (block.getSize() <= 8 || std::memcmp (bytes, "VC2!", 4) != 0)
        return false;
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto available = static_cast<int> (block.getSize()) - 8;
    return length > 0 && isAcceptable (bytes + 8, static_cast<size_t> (juce::jmin (available, length)));
}

void expectSaneParameters (BrammoltProcessor& processor, int iteration)
{
    for (const auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "iteration " << iteration << ": " << parameter->getName (64);
    }
    for (const auto value : processor.presetLibrary.getSnapshot())
        ASSERT_FALSE (std::isnan (value)) << "iteration " << iteration;
}
} // namespace

TEST (Corruption, DamagedStateBlocksAreRefusedOrApplySaneValues)
{
    TemporaryHome home;
    writePreset (home.presetRoot().getChildFile ("Factory/Lead.shd"), presetText ({ { "Drive", "3" } }));
    BrammoltProcessor processor;
    setValue (processor, "Chaos", 0.5f);

    const auto baseline = stateOf (processor);
    const auto baselineLibrary = describe (processor.presetLibrary);
    const juce::MemoryBlock seeds[] = {
        baseline,
        blockOf (R"(<BrammoltV2 currentPresetName="X" currentPresetFolder="Y"><PARAM id="Rate" value="2"/>)"
                 R"(<PresetSnapshot p0="0.5" p1="0.25" p2="1"/></BrammoltV2>)"),
    };

    juce::Random random (seed);
    int usable = 0;
    constexpr int iterations = 8000;
    for (int i = 0; i < iterations; ++i)
    {
        const auto block = mutate (seeds[random.nextInt (2)], random);
        restore (processor, block);

        if (isUsable (block))
        {
            ++usable;
            expectSaneParameters (processor, i);

            // What was taken saves as it restores, nothing read one way and written another, and
            // at the size of a plain save: only the four preset and folder names can grow, each
            // by every character written as a reference.
            const auto saved = stateOf (processor);
            ASSERT_LT (saved.getSize(), baseline.getSize() + 4 * 6 * PresetLibrary::maximumNameBytes)
                << "iteration " << i;
            restore (processor, saved);
            ASSERT_EQ (stateOf (processor), saved) << "iteration " << i;
            restore (processor, baseline);
        }
        ASSERT_EQ (stateOf (processor), baseline) << "iteration " << i;
        ASSERT_EQ (describe (processor.presetLibrary), baselineLibrary) << "iteration " << i;
    }

    // Both outcomes were exercised, not just one.
    RecordProperty ("usable", usable);
    EXPECT_GT (usable, iterations / 20);
    EXPECT_LT (usable, iterations - iterations / 20);
}

TEST (Corruption, DamagedPresetFilesAreRefusedOrApplySaneValues)
{
    TemporaryHome home;
    const auto factory = home.presetRoot().getChildFile ("Factory");
    const auto fuzzFile = writePreset (factory.getChildFile ("Fuzz.shd"), presetText ({}));
    BrammoltProcessor processor;
    auto& library = processor.presetLibrary;

    setValue (processor, "Drive", 3.0f);
    library.savePreset ("Good", "Factory");
    ASSERT_EQ (library.getEntries()[0].name, "Fuzz");
    ASSERT_TRUE (library.loadPreset (1));

    const auto baseline = stateOf (processor);
    const auto baselineLibrary = describe (library);
    juce::MemoryBlock original;
    ASSERT_TRUE (factory.getChildFile ("Good.shd").loadFileAsData (original));

    juce::Random random (seed);
    int usable = 0;
    constexpr int iterations = 4000;
    for (int i = 0; i < iterations; ++i)
    {
        const auto block = mutate (original, random);
        // A new file each time: syncing, truncating or renaming over the old one makes the file
        // system flush to disk, far too slow for thousands of rounds.
        fuzzFile.deleteFile();
        std::ofstream (fuzzFile.getFullPathName().toStdString(), std::ios::binary)
            .write (static_cast<const char*> (block.getData()), static_cast<std::streamsize> (block.getSize()));
        const auto expected = isAcceptable (static_cast<const char*> (block.getData()), block.getSize());

        ASSERT_EQ (library.loadPreset (0), expected) << "iteration " << i;
        if (expected)
        {
            ++usable;
            expectSaneParameters (processor, i);
            ASSERT_TRUE (library.loadPreset (1));
        }
        ASSERT_EQ (stateOf (processor), baseline) << "iteration " << i;
        ASSERT_EQ (describe (library), baselineLibrary) << "iteration " << i;
    }

    // A preset file is laid out with line breaks, so damage more often turns into text here.
    RecordProperty ("usable", usable);
    EXPECT_GT (usable, iterations / 50);
    EXPECT_LT (usable, iterations - iterations / 20);
}
