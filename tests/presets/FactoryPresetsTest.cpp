// The factory presets ship as files the plug-in loads like any saved preset, so each one
// must name every parameter with a value the layout accepts, and the one a new instance
// loads first must be the clean default sound.

#include "plugin/BrammoltProcessor.h"
#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// When BRAMMOLT_FACTORY_PRESETS is unset, the folder comes from an empty path, and the first
// test's assertion prints that path so the missing setting shows.
juce::File factoryFolder()
{
    const auto* path = std::getenv ("BRAMMOLT_FACTORY_PRESETS");
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

// In the order the preset library lists them: by name, without regard to case.
juce::Array<juce::File> factoryPresets()
{
    // Only the folder's own `.shd` files are listed, not those in subfolders.
    auto files = factoryFolder().findChildFiles (juce::File::findFiles, false, "*.shd");
    // The sort compares names without their extension and ignoring case, so "bass" sorts before
    // "Lead". The last test relies on this order when it treats the first file as the one listed
    // first.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension()) < 0; });
    return files;
}

// This keeps the processor's own order, one entry per parameter, as ranged parameters, so callers
// can read ranges, IDs and normalised conversions.
juce::Array<juce::RangedAudioParameter*> layoutParameters (BrammoltProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> parameters;
    for (auto* parameter : processor.getParameters())
        parameters.add (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    return parameters;
}

// Discrete parameters (toggles, choices, whole numbers) take whole values only.
bool isDiscrete (const juce::RangedAudioParameter& parameter)
{
    // Any parameter that is not an `AudioParameterFloat` counts as discrete here, whether it is a
    // toggle, a choice or an int.
    return dynamic_cast<const juce::AudioParameterFloat*> (&parameter) == nullptr;
}
} // namespace

TEST (FactoryPresets, EveryFileNamesEveryParameterOnceWithAValueInRange)
{
    BrammoltProcessor processor;
    const auto parameters = layoutParameters (processor);
    const auto presets = factoryPresets();
    ASSERT_FALSE (presets.isEmpty()) << "no presets in '" << factoryFolder().getFullPathName() << "'";

    for (const auto& file : presets)
    {
        SCOPED_TRACE (file.getFileName());
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        // The root tag must match the type of the processor's state tree, compared without regard
        // to case.
        EXPECT_TRUE (xml->getTagName().equalsIgnoreCase (processor.apvts.state.getType().toString()));
        EXPECT_EQ (xml->getStringAttribute ("presetName"), file.getFileNameWithoutExtension());
        EXPECT_EQ (xml->getStringAttribute ("presetFolder"), "Factory");

        juce::StringArray ids;
        for (const auto* child : xml->getChildIterator())
        {
            EXPECT_EQ (child->getTagName(), "PARAM");
            ids.add (child->getStringAttribute ("id"));
        }
        // Matching counts here, together with each ID appearing exactly once below, means the file
        // holds exactly the layout's IDs and no stray or unknown ones.
        EXPECT_EQ (ids.size(), parameters.size()) << ids.joinIntoString (", ").toStdString();

        for (const auto* parameter : parameters)
        {
            const auto id = parameter->getParameterID();
            SCOPED_TRACE (id);
            EXPECT_EQ (std::count (ids.begin(), ids.end(), id), 1);

            const auto* child = xml->getChildByAttribute ("id", id);
            ASSERT_NE (child, nullptr) << "missing";
            ASSERT_TRUE (child->hasAttribute ("value"));
            const auto text = child->getStringAttribute ("value").trim();
            // The value is trimmed first, and then only digits, '-' and '.' are allowed. That
            // rejects exponents, "nan", "inf" and anything else `getFloatValue` would read
            // loosely.
            ASSERT_TRUE (text.containsOnly ("-0123456789.")) << text;

            const auto value = text.getFloatValue();
            const auto& range = parameter->getNormalisableRange();
            // The bounds are the parameter's own units, not normalised values, because presets
            // store values as written for the user.
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            if (isDiscrete (*parameter))
            {
                // A discrete parameter set to "3.5" fails here even though it lies in range.
                EXPECT_EQ (value, std::round (value));
            }
        }
    }
}

TEST (FactoryPresets, EachLoadsIntoTheParametersAsWritten)
{
    BrammoltProcessor processor;
    const auto parameters = layoutParameters (processor);

    for (const auto& file : factoryPresets())
    {
        SCOPED_TRACE (file.getFileName());
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        // Read as every document from outside is, and far inside what a document may hold.
        const auto reading = PresetDocument::readFile (file);
        // A failed read carries its reason in `problem`, which is printed when the document is
        // absent.
        ASSERT_TRUE (reading.document.has_value()) << reading.problem;
        // The file must stay under one hundredth of the reader's byte limit, so the presets leave
        // wide headroom below it.
        EXPECT_LT (file.getSize(), PresetDocument::maximumBytes / 100);

        // Off their defaults first, so a parameter the file fails to set shows.
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        // The document goes through the preset library's tree conversion, the same path a saved
        // preset takes, rather than straight into the parameters.
        processor.apvts.replaceState (processor.presetLibrary.toParameterTree (*reading.document));

        for (const auto* parameter : parameters)
        {
            SCOPED_TRACE (parameter->getParameterID());
            const auto written = xml->getChildByAttribute ("id", parameter->getParameterID())
                                     ->getStringAttribute ("value")
                                     .getFloatValue();
            // The loaded value is converted back to the parameter's units so it can be compared
            // with the text in the file.
            const auto loaded = parameter->convertFrom0to1 (parameter->getValue());
            // The tolerance is relative for large values. A written value of 200 allows 0.02,
            // while 0.3 allows 1e-4.
            EXPECT_NEAR (loaded, written, 1.0e-4f * std::max (1.0f, std::abs (written)));
        }
    }
}

TEST (FactoryPresets, NamesAreUniqueAndTheFirstListedIsTheDefaultSound)
{
    BrammoltProcessor processor;
    const auto presets = factoryPresets();
    ASSERT_FALSE (presets.isEmpty());

    juce::StringArray names;
    for (const auto& file : presets)
    {
        const auto name = file.getFileNameWithoutExtension();
        // The `true` makes the duplicate check ignore case, so "Lead" and "lead" collide.
        EXPECT_FALSE (names.contains (name, true)) << name << " twice (names are compared without regard to case)";
        // No leading or trailing spaces are allowed in a name.
        EXPECT_EQ (name, name.trim()) << "'" << name << "'";
        names.add (name);
    }

    const auto xml = juce::parseXML (presets.getFirst());
    ASSERT_NE (xml, nullptr);
    for (const auto* parameter : layoutParameters (processor))
    {
        SCOPED_TRACE (presets.getFirst().getFileName() + ": " + parameter->getParameterID());
        const auto* child = xml->getChildByAttribute ("id", parameter->getParameterID());
        ASSERT_NE (child, nullptr);
        // Each value in the first-listed preset must equal the parameter's default converted to
        // its own units.
        EXPECT_FLOAT_EQ (child->getStringAttribute ("value").getFloatValue(),
                         parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
}
