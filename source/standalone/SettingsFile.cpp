#include "SettingsFile.h"

#include "presets/FileReplacement.h"
#include "presets/StrictXmlReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// How the framework's settings file names its parts.
constexpr auto fileTag = "PROPERTIES";
constexpr auto valueTag = "VALUE";
constexpr auto nameAttribute = "name";
constexpr auto valueAttribute = "val";

// The values the standalone wrapper keeps, and the text each may hold. The framework parses
// every value that looks like XML when it saves, so only the audio setup may be XML: read by
// the same rules, element or text, and kept as the element the framework writes. Every other
// value is refused any '<'.
enum class ValueForm
{
    element,
    base64,
    integer,
    path
};

struct KnownValue
{
    const char* name;
    ValueForm form;
};

constexpr KnownValue knownValues[] = {
    {"audioSetup", ValueForm::element}, {"filterState", ValueForm::base64}, {"shouldMuteInput", ValueForm::integer},
    {"windowX", ValueForm::integer},    {"windowY", ValueForm::integer},    {"lastStateFile", ValueForm::path},
};

bool isTextOfForm (const juce::String& text, ValueForm form)
{
    switch (form)
    {
    case ValueForm::base64: // the framework's own alphabet, after the size and a dot
        return text.containsOnly ("0123456789.+ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    case ValueForm::integer:
        return text.isNotEmpty() && text.substring (text.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789");
    case ValueForm::path:
        return !text.containsChar ('<');
    case ValueForm::element:
        return false;
    }
    return false;
}

// Copies the elements a reader meets into a holder: one element at `firstLevel` (the framework
// reads a holder's first element only) with its attributes and everything below it.
class SubtreeCopy
{
public:
    void begin (juce::XmlElement& newHolder, int level)
    {
        holder = &newHolder;
        firstLevel = level;
        open.clear();
    }

    void end() { holder = nullptr; }

    void element (int level, const char* name, const char** attributes)
    {
        const auto depth = static_cast<size_t> (level - firstLevel);
        if (holder == nullptr || level < firstLevel || open.size() != depth ||
            (depth == 0 && holder->getNumChildElements() > 0))
            return;
        auto* child = (depth == 0 ? holder : open.back())->createNewChildElement (juce::String::fromUTF8 (name));
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            child->setAttribute (juce::Identifier (juce::String::fromUTF8 (attribute[0])),
                                 juce::String::fromUTF8 (attribute[1]));
        open.push_back (child);
    }

    void endElement (int level)
    {
        if (holder != nullptr && level >= firstLevel && open.size() == static_cast<size_t> (level - firstLevel + 1))
            open.pop_back();
    }

private:
    juce::XmlElement* holder = nullptr;
    int firstLevel = 0;
    std::vector<juce::XmlElement*> open; // from the copied element down to the one being read
};

// An XML value held as text (the framework also reads the audio setup from a "val"), read by
// the same rules into elements and attributes, under the given holder.
class ElementBuilder final : public StrictXmlReader
{
public:
    ElementBuilder()
        : StrictXmlReader ("a settings value")
    {
    }

    bool build (const juce::String& text, juce::XmlElement& holder)
    {
        copy.begin (holder, 0);
        const auto bytes = text.toStdString();
        return read (bytes.data(), bytes.size()).isEmpty();
    }

private:
    void element (int level, const char* name, const char** attributes) override
    {
        copy.element (level, name, attributes);
    }
    void endElement (int level) override { copy.endElement (level); }

    SubtreeCopy copy;
};

// Rebuilds the settings document from the values it knows; everything else is dropped.
class SettingsBuilder final : public StrictXmlReader
{
public:
    SettingsBuilder()
        : StrictXmlReader ("a settings file")
    {
    }

    juce::String build (const char* text, size_t numBytes)
    {
        if (auto problem = read (text, numBytes); problem.isNotEmpty())
            return problem;
        if (!rootIsOurs)
            return "its root element is not <" + juce::String (fileTag) + ">";
        return {};
    }

    juce::XmlElement document{fileTag};

private:
    void element (int level, const char* name, const char** attributes) override
    {
        if (level == 0)
        {
            rootIsOurs = std::strcmp (name, fileTag) == 0;
            if (!rootIsOurs)
                stop();
        }
        else if (level == 1)
        {
            startValue (name, attributes);
        }
        else
        {
            setup.element (level, name, attributes);
        }
    }

    void endElement (int level) override
    {
        setup.endElement (level);
        if (level != 1 || openSetup == nullptr)
            return;
        // A VALUE for the audio setup that held no element says nothing.
        if (openSetup->getNumChildElements() == 0)
            document.removeChildElement (openSetup, true);
        openSetup = nullptr;
        setup.end();
    }

    void startValue (const char* tag, const char** attributes)
    {
        if (std::strcmp (tag, valueTag) != 0)
            return;
        juce::String name;
        const char* value = nullptr;
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (std::strcmp (attribute[0], nameAttribute) == 0)
                name = juce::String::fromUTF8 (attribute[1]);
            else if (std::strcmp (attribute[0], valueAttribute) == 0)
                value = attribute[1];
        }
        const auto* known = std::find_if (std::begin (knownValues), std::end (knownValues),
                                          [&] (const KnownValue& candidate) { return name == candidate.name; });
        if (known == std::end (knownValues) || document.getChildByAttribute (nameAttribute, name) != nullptr)
            return;

        auto entry = std::make_unique<juce::XmlElement> (valueTag);
        entry->setAttribute (nameAttribute, name);
        if (known->form == ValueForm::element && value != nullptr)
        {
            if (ElementBuilder().build (juce::String::fromUTF8 (value), *entry))
                document.addChildElement (entry.release());
            return;
        }
        if (known->form == ValueForm::element)
        {
            // Its element follows.
            openSetup = entry.get();
            setup.begin (*openSetup, 2);
            document.addChildElement (entry.release());
            return;
        }
        if (value == nullptr || !isTextOfForm (juce::String::fromUTF8 (value), known->form))
            return;
        entry->setAttribute (valueAttribute, juce::String::fromUTF8 (value));
        document.addChildElement (entry.release());
    }

    bool rootIsOurs = false;
    juce::XmlElement* openSetup = nullptr; // the audio setup's VALUE while its element is read
    SubtreeCopy setup;
};

SettingsFile::Check setAside (const juce::File& file, const juce::String& why)
{
    const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
    const auto moved = std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
    const auto start = "Settings file " + file.getFullPathName() + " was not read: " + why + ". ";
    if (!moved)
        return {start + "It could not be moved aside, so nothing will be saved this time.", false};
    return {start + "It was kept as " + aside.getFileName() + ", and Brammolt starts with default settings.", true};
}
} // namespace

SettingsFile::Check SettingsFile::prepare (const juce::File& file)
{
    // An empty file holds nothing the framework could stall on.
    if ((!file.exists() && !file.isSymbolicLink()) || (file.existsAsFile() && file.getSize() == 0))
        return {};

    const auto content = StrictXmlReader::readBytes (file, maximumBytes, "a settings file");
    if (content.problem.isNotEmpty())
        return setAside (file, content.problem);

    SettingsBuilder builder;
    if (const auto problem =
            builder.build (static_cast<const char*> (content.bytes.getData()), content.bytes.getSize());
        problem.isNotEmpty())
        return setAside (file, problem);

    // Written back only when something was dropped, and then whole or not at all.
    juce::MemoryOutputStream clean;
    builder.document.writeTo (clean, {});
    if (clean.getMemoryBlock() == content.bytes)
        return {};
    if (const auto written = replaceFileContent (file, clean.getData(), clean.getDataSize()); written.failed())
        return setAside (file, "what it holds beyond the application's settings could not be removed (" +
                                   written.getErrorMessage() + ")");
    return {};
}
