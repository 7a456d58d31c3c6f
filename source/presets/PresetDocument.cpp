#include "presets/PresetDocument.h"

#include "plugin/EditorSize.h"
#include "plugin/Parameters.h"
#include "presets/PresetLibrary.h"
#include "presets/StrictXmlReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
constexpr const char* nameAttributes[] = {presetNameAttribute, presetFolderAttribute, currentPresetNameAttribute,
                                          currentPresetFolderAttribute};

// Text where a number belongs reads as the framework reads it: its leading number, or 0.
double numberIn (const char* text)
{
    return juce::String::fromUTF8 (text).getDoubleValue();
}

// The index of a snapshot attribute "p0", "p1", ... written without leading zeros, or -1.
int snapshotIndex (std::string_view name)
{
    if (name.size() < 2 || name.size() > 4 || name[0] != 'p' || (name[1] == '0' && name.size() > 2))
        return -1;
    int index = 0;
    for (const auto c : name.substr (1))
    {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

// Keeps the fields we know from a document the strict reader takes.
class DocumentBuilder final : public StrictXmlReader
{
public:
    DocumentBuilder()
        : StrictXmlReader ("a preset")
    {
    }

    PresetDocument::Reading build (const char* text, size_t numBytes)
    {
        if (auto why = read (text, numBytes); why.isNotEmpty())
            return {std::nullopt, std::move (why)};
        if (!rootIsOurs)
            return {std::nullopt, "its root element is <" + rootTag + ">, not <" + stateType + ">"};
        return {std::move (document), {}};
    }

private:
    void element (int level, const char* name, const char** attributes) override
    {
        if (level == 0)
            readRoot (name, attributes);
        else if (level == 1 && std::strcmp (name, "PARAM") == 0)
            readParameter (attributes);
        else if (level == 1 && !snapshotSeen && juce::String::fromUTF8 (name).equalsIgnoreCase (snapshotTag))
            readSnapshot (attributes);
    }

    void readRoot (const char* name, const char** attributes)
    {
        rootTag = juce::String::fromUTF8 (name).substring (0, 64);
        rootIsOurs = rootTag.equalsIgnoreCase (stateType);
        // Another program's document: nothing in it is ours to read.
        if (!rootIsOurs)
        {
            stop();
            return;
        }

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (std::strcmp (attribute[0], EditorSize::widthAttribute) == 0)
                document.editorWidth = juce::String::fromUTF8 (attribute[1]);

            const auto known =
                std::find_if (std::begin (nameAttributes), std::end (nameAttributes),
                              [&] (const char* candidate) { return std::strcmp (attribute[0], candidate) == 0; });
            if (known == std::end (nameAttributes))
                continue;
            // No file can carry a longer name, and writing one back only costs time.
            if (std::strlen (attribute[1]) > static_cast<size_t> (PresetLibrary::maximumNameBytes))
                return refuse ("a preset or folder name longer than a file name can be");
            document.names.emplace_back (*known, juce::String::fromUTF8 (attribute[1]));
        }
    }

    void readParameter (const char** attributes)
    {
        const char* id = nullptr;
        const char* value = nullptr;
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (std::strcmp (attribute[0], "id") == 0)
                id = attribute[1];
            else if (std::strcmp (attribute[0], "value") == 0)
                value = attribute[1];
        }
        if (id == nullptr)
            return;

        const auto& ids = ParameterIds::all;
        const auto known = std::find_if (ids.begin(), ids.end(),
                                         [&] (const char* candidate) { return std::strcmp (id, candidate) == 0; });
        const auto alreadyRead =
            std::any_of (document.parameters.begin(), document.parameters.end(),
                         [&] (const auto& parameter) { return std::strcmp (parameter.id, id) == 0; });
        if (known == ids.end() || alreadyRead)
            return;

        // A value no parameter can hold (nan, or beyond float range) counts as no value.
        std::optional<double> number;
        if (value != nullptr)
            if (const auto parsed = numberIn (value);
                std::abs (parsed) <= static_cast<double> (std::numeric_limits<float>::max()))
                number = parsed;
        document.parameters.push_back ({*known, number});
    }

    void readSnapshot (const char** attributes)
    {
        snapshotSeen = true;
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        std::array<std::optional<float>, ParameterIds::all.size()> values;
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            const auto index = snapshotIndex (attribute[0]);
            if (!juce::isPositiveAndBelow (index, static_cast<int> (values.size())))
                continue;
            // Text that is not a number reads as 0, values beyond float range are clamped.
            const auto value = numberIn (attribute[1]);
            values[static_cast<size_t> (index)] =
                std::isnan (value) ? 0.0f : static_cast<float> (juce::jlimit (-largest, largest, value));
        }
        for (const auto& value : values)
        {
            if (!value.has_value())
                break;
            document.snapshot.push_back (*value);
        }
    }

    PresetDocument document;
    juce::String rootTag;
    bool rootIsOurs = false;
    bool snapshotSeen = false;
};
} // namespace

juce::String PresetDocument::name (const char* attribute) const
{
    for (const auto& [known, value] : names)
        if (std::strcmp (known, attribute) == 0)
            return value;
    return {};
}

PresetDocument::Reading PresetDocument::read (const char* text, size_t numBytes)
{
    if (numBytes > static_cast<size_t> (maximumBytes))
        return {std::nullopt, "it is larger than a preset can be"};

    // The framework always read a document up to its first zero byte; documents saved with
    // something after one still open.
    // An empty file's bytes may have no address at all, which memchr must not be given.
    if (const auto* end = numBytes > 0 ? static_cast<const char*> (std::memchr (text, 0, numBytes)) : nullptr)
        numBytes = static_cast<size_t> (end - text);
    if (numBytes == 0)
        return {std::nullopt, "it is empty"};

    return DocumentBuilder().build (text, numBytes);
}

PresetDocument::FileContent PresetDocument::readBytes (const juce::File& file)
{
    return StrictXmlReader::readBytes (file, maximumBytes, "a preset");
}

PresetDocument::Reading PresetDocument::readFile (const juce::File& file)
{
    const auto content = readBytes (file);
    if (content.problem.isNotEmpty())
        return {std::nullopt, content.problem};
    return read (static_cast<const char*> (content.bytes.getData()), content.bytes.getSize());
}
