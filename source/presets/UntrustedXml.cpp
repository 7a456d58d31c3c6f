#include "presets/UntrustedXml.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace
{
// Far above anything a state or preset of ours holds (about 20 elements, 60 attributes, a
// few names written out as references), and low enough that the parser's work stays small:
// it pools every attribute name and appends each reference to a string of up to
// maximumValueBytes.
constexpr std::ptrdiff_t maximumTags = 1000;
constexpr int maximumAttributes = 2000;
constexpr size_t maximumValueBytes = 4096;
constexpr int maximumReferences = 4096;

// The parser runs an unterminated reference up to the next ';' anywhere in the text, so only
// short, closed ones pass.
constexpr size_t maximumReferenceBytes = 12;

bool isNameCharacter (char c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One of XML's five entities, or a number naming a character XML allows: anything else the
// parser would turn into text that does not read back the same.
bool isWellFormedReference (std::string_view body)
{
    for (const auto* entity : {"amp", "quot", "apos", "lt", "gt"})
        if (body == entity)
            return true;

    const auto hex = body.substr (0, 2) == "#x";
    const auto digits = body.substr (hex ? 2 : 1);
    if (body.empty() || body[0] != '#' || digits.empty() || digits.size() > 7)
        return false;

    juce::uint32 code = 0;
    for (const auto c : digits)
    {
        const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c))
                               : (juce::CharacterFunctions::isDigit (c) ? c - '0' : -1);
        if (value < 0)
            return false;
        code = code * (hex ? 16u : 10u) + static_cast<juce::uint32> (value);
    }
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// Walks the text as the framework's parser will, tag by tag, so that the attribute values
// and references it measures are the ones the parser will read.
class MarkupScanner
{
public:
    explicit MarkupScanner (std::string_view textToScan)
        : text (textToScan)
    {
    }

    juce::String problem()
    {
        for (;;)
        {
            const auto open = text.find ('<', position);
            if (auto why = checkReferences (position, open == std::string_view::npos ? text.size() : open);
                why.isNotEmpty())
                return why;
            if (open == std::string_view::npos)
                return {};

            position = open;
            if (startsWith ("<!--"))
            {
                if (!skipPast ("<!--", "-->"))
                    return "an unterminated comment";
            }
            else if (startsWith ("<![CDATA["))
            {
                if (!skipPast ("<![CDATA[", "]]>"))
                    return "an unterminated CDATA section";
            }
            else if (startsWith ("<!"))
            {
                return "a DOCTYPE or other declaration";
            }
            else if (startsWith ("<?"))
            {
                if (!skipPast ("<?", "?>"))
                    return "an unterminated processing instruction";
            }
            else if (startsWith ("</"))
            {
                if (!skipPast ("</", ">"))
                    return "an unterminated closing tag";
            }
            else if (auto why = scanStartTag(); why.isNotEmpty())
            {
                return why;
            }
        }
    }

private:
    bool startsWith (std::string_view prefix) const
    {
        return text.substr (position).substr (0, prefix.size()) == prefix;
    }

    // Past the terminator that follows the opener, looked for where the parser looks for it.
    bool skipPast (std::string_view opener, std::string_view terminator)
    {
        const auto end = text.find (terminator, position + opener.size());
        position = end == std::string_view::npos ? text.size() : end + terminator.size();
        return end != std::string_view::npos;
    }

    // Spaces, and the comments and processing instructions the parser also skips inside a tag.
    bool skipGap()
    {
        for (;;)
        {
            while (position < text.size() && isSpace (text[position]))
                ++position;
            if (startsWith ("<!--"))
            {
                if (!skipPast ("<!--", "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (!skipPast ("<?", "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    std::string_view readName()
    {
        const auto start = position;
        while (position < text.size() && isNameCharacter (text[position]))
            ++position;
        return text.substr (start, position - start);
    }

    juce::String scanStartTag()
    {
        ++position;
        if (readName().empty())
            return "a tag without a name";

        namesInTag.clear();
        for (;;)
        {
            if (!skipGap() || position >= text.size())
                return "an unterminated tag";
            if (startsWith ("/>") || startsWith (">"))
            {
                position += text[position] == '/' ? 2u : 1u;
                return {};
            }

            const auto name = readName();
            if (name.empty())
                return "a malformed tag";
            if (!namesInTag.insert (name).second)
                return "an attribute repeated in one element";
            if (++attributes > maximumAttributes)
                return "more attributes than a preset can hold";

            if (!skipGap() || position >= text.size() || text[position++] != '=' || !skipGap() ||
                position >= text.size() || (text[position] != '"' && text[position] != '\''))
                return "an attribute without a quoted value";

            const auto quote = text[position++];
            const auto end = text.find (quote, position);
            if (end == std::string_view::npos)
                return "an unterminated attribute value";
            if (end - position > maximumValueBytes)
                return "an attribute value longer than a preset can hold";
            if (text.substr (position, end - position).find ('<') != std::string_view::npos)
                return "a '<' inside an attribute value";

            if (auto why = checkReferences (position, end); why.isNotEmpty())
                return why;
            valueReferences += std::count (text.begin() + static_cast<std::ptrdiff_t> (position),
                                           text.begin() + static_cast<std::ptrdiff_t> (end), '&');
            if (valueReferences > maximumReferences)
                return "more character references than a preset can hold";
            position = end + 1;
        }
    }

    juce::String checkReferences (size_t start, size_t end)
    {
        // Searched within the run only, so that each stretch of text is read once.
        const auto run = text.substr (start, end - start);
        for (auto at = run.find ('&'); at != std::string_view::npos; at = run.find ('&', at + 1))
        {
            const auto window = run.substr (at + 1, maximumReferenceBytes);
            const auto length = window.find (';');
            if (length == std::string_view::npos || ! isWellFormedReference (window.substr (0, length)))
                return "a malformed character reference";
        }
        return {};
    }

    std::string_view text;
    size_t position = 0;
    int attributes = 0;
    std::ptrdiff_t valueReferences = 0;
    std::unordered_set<std::string_view> namesInTag;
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
// Why the text cannot be handed to the parser, or an empty string when it can.
juce::String screen (std::string_view text)
{
    // The parser sees the text up to its first zero byte only.
    text = text.substr (0, text.find ('\0'));

    if (text.empty())
        return "it is empty";
    if (!juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size())))
        return "it is not UTF-8 text";
    // Every element opens with a '<', so their count bounds the nesting depth.
    if (std::count (text.begin(), text.end(), '<') > maximumTags)
        return "it holds more elements than a preset can";
    if (auto why = MarkupScanner (text).problem(); why.isNotEmpty())
        return "it holds " + why;
    return {};
}
} // namespace

UntrustedXml::Parsed UntrustedXml::parse (const char* text, size_t numBytes)
{
    if (numBytes > static_cast<size_t> (maximumBytes))
        return {nullptr, "it is larger than a preset can be"};

    // Text editors may put a byte-order mark first.
    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    if (auto why = screen ({text, numBytes}); why.isNotEmpty())
        return {nullptr, why};

    auto document = juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
    if (document == nullptr)
        return {nullptr, "it is not well-formed XML"};
    return {std::move (document), {}};
}

UntrustedXml::FileContent UntrustedXml::readFile (const juce::File& file)
{
    const FileDescriptor descriptor (file);
    struct stat status {};
    if (descriptor.handle < 0)
        return { {}, "it cannot be opened" };
    if (::fstat (descriptor.handle, &status) != 0 || ! S_ISREG (status.st_mode))
        return { {}, "it is not a regular file" };

    // Whatever size the file reports, never more than one chunk past the limit is read.
    juce::MemoryOutputStream content;
    char chunk[65536];
    while (content.getDataSize() <= static_cast<size_t> (maximumBytes))
    {
        const auto got = ::read (descriptor.handle, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return { {}, "it cannot be read" };
        if (got == 0)
            break;
        content.write (chunk, static_cast<size_t> (got));
    }
    if (content.getDataSize() > static_cast<size_t> (maximumBytes))
        return { {}, "it is larger than a preset can be" };
    return { content.getMemoryBlock(), {} };
}

UntrustedXml::Parsed UntrustedXml::parseFile (const juce::File& file)
{
    const auto content = readFile (file);
    if (content.problem.isNotEmpty())
        return { nullptr, content.problem };
    return parse (static_cast<const char*> (content.bytes.getData()), content.bytes.getSize());
}
