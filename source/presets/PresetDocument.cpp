#include "presets/PresetDocument.h"

#include "plugin/EditorSize.h"
#include "plugin/Parameters.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Far above anything a state or preset of ours holds (depth 2, about 20 elements and 60
// attributes, names of a few dozen bytes), and small enough that what we keep stays cheap.
constexpr int maximumDepth = 32;
constexpr int maximumElements = 1000;
constexpr int maximumAttributes = 2000;
constexpr size_t maximumMarkupNameBytes = 256;
constexpr size_t maximumValueBytes = 4096;

constexpr const char* nameAttributes[] = {presetNameAttribute, presetFolderAttribute, currentPresetNameAttribute,
                                          currentPresetFolderAttribute};

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

// Expat reads the bytes once; its callbacks refuse whatever our format never holds and keep
// the fields we know. A refusal stops the parse at once.
class DocumentBuilder
{
public:
    DocumentBuilder()
        : parser (XML_ParserCreate ("UTF-8"), XML_ParserFree)
    {
        // The parser's protection against entity amplification stays on as expat sets it, and
        // no document type (the only place entities can be declared) gets past its start.
        auto* p = parser.get();
        XML_SetUserData (p, this);
        XML_SetStartDoctypeDeclHandler (p, [] (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
                                        { builder (self).refuse ("a document type declaration"); });
        XML_SetExternalEntityRefHandler (p, [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                                const XML_Char*) { return static_cast<int> (XML_STATUS_ERROR); });
        XML_SetProcessingInstructionHandler (p, [] (void* self, const XML_Char*, const XML_Char*)
                                             { builder (self).refuse ("a processing instruction"); });
        XML_SetStartCdataSectionHandler (p, [] (void* self) { builder (self).refuse ("a CDATA section"); });
        XML_SetCharacterDataHandler (p, [] (void* self, const XML_Char* text, int length)
                                     { builder (self).characters (text, length); });
        XML_SetElementHandler (
            p,
            [] (void* self, const XML_Char* name, const XML_Char** attributes)
            { builder (self).startElement (name, attributes); },
            [] (void* self, const XML_Char*) { --builder (self).depth; });
    }

    PresetDocument::Reading build (const char* text, size_t numBytes)
    {
        const auto status = XML_Parse (parser.get(), text, static_cast<int> (numBytes), XML_TRUE);
        if (problem.isNotEmpty())
            return {std::nullopt, "it holds " + problem};
        if (rootTag.isNotEmpty() && !rootIsOurs)
            return {std::nullopt, "its root element is <" + rootTag + ">, not <" + stateType + ">"};
        if (status != XML_STATUS_OK)
            return {std::nullopt,
                    "it is not well-formed XML (line " +
                        juce::String (static_cast<juce::int64> (XML_GetCurrentLineNumber (parser.get()))) + ": " +
                        XML_ErrorString (XML_GetErrorCode (parser.get())) + ")"};
        return {std::move (document), {}};
    }

private:
    static DocumentBuilder& builder (void* self) { return *static_cast<DocumentBuilder*> (self); }

    void refuse (const juce::String& why)
    {
        if (problem.isEmpty())
            problem = why;
        XML_StopParser (parser.get(), XML_FALSE);
    }

    // Our format has no text: only the spaces and line breaks that lay elements out.
    void characters (const XML_Char* text, int length)
    {
        if (!std::all_of (text, text + length, isSpace))
            refuse ("text where a preset has none");
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        const auto level = depth++;
        if (depth > maximumDepth)
            return refuse ("elements nested deeper than a preset's");
        if (++elements > maximumElements)
            return refuse ("more elements than a preset can hold");
        if (std::strlen (name) > maximumMarkupNameBytes)
            return refuse ("an element name longer than a preset's");

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++attributeCount > maximumAttributes)
                return refuse ("more attributes than a preset can hold");
            if (std::strlen (attribute[0]) > maximumMarkupNameBytes)
                return refuse ("an attribute name longer than a preset's");
            if (std::strlen (attribute[1]) > maximumValueBytes)
                return refuse ("an attribute value longer than a preset can hold");
        }

        if (level == 0)
            readRoot (name, attributes);
        else if (level == 1 && std::strcmp (name, "PARAM") == 0)
            readParameter (attributes);
        else if (level == 1 && !snapshotSeen && juce::String::fromUTF8 (name).equalsIgnoreCase (snapshotTag))
            readSnapshot (attributes);
    }

    void readRoot (const XML_Char* name, const XML_Char** attributes)
    {
        rootTag = juce::String::fromUTF8 (name).substring (0, 64);
        rootIsOurs = rootTag.equalsIgnoreCase (stateType);
        // Another program's document: nothing in it is ours to read.
        if (!rootIsOurs)
        {
            XML_StopParser (parser.get(), XML_FALSE);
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

    void readParameter (const XML_Char** attributes)
    {
        const XML_Char* id = nullptr;
        const XML_Char* value = nullptr;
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

    void readSnapshot (const XML_Char** attributes)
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

    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser;
    PresetDocument document;
    juce::String problem;
    juce::String rootTag;
    bool rootIsOurs = false;
    bool snapshotSeen = false;
    int depth = 0;
    int elements = 0;
    int attributeCount = 0;
};

struct FileDescriptor
{
    explicit FileDescriptor (const juce::File& file)
        : handle (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
    ~FileDescriptor()
    {
        if (handle >= 0)
            ::close (handle);
    }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    const int handle;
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
    const FileDescriptor descriptor (file);
    struct stat status
    {
    };
    if (descriptor.handle < 0)
        return {{}, "it cannot be opened"};
    if (::fstat (descriptor.handle, &status) != 0 || !S_ISREG (status.st_mode))
        return {{}, "it is not a regular file"};

    // Whatever size the file reports, never more than one chunk past the limit is read.
    juce::MemoryOutputStream content;
    char chunk[65536];
    while (content.getDataSize() <= static_cast<size_t> (maximumBytes))
    {
        const auto got = ::read (descriptor.handle, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {{}, "it cannot be read"};
        if (got == 0)
            break;
        content.write (chunk, static_cast<size_t> (got));
    }
    if (content.getDataSize() > static_cast<size_t> (maximumBytes))
        return {{}, "it is larger than a preset can be"};
    return {content.getMemoryBlock(), {}};
}

PresetDocument::Reading PresetDocument::readFile (const juce::File& file)
{
    const auto content = readBytes (file);
    if (content.problem.isNotEmpty())
        return {std::nullopt, content.problem};
    return read (static_cast<const char*> (content.bytes.getData()), content.bytes.getSize());
}
