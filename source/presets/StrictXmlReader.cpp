/*
 * Feeds a document to expat and passes each element that passes the checks, with its nesting
 * level, to the subclass's element hook, and each element end to endElement. Anything outside the
 * plain shape these formats use is refused: a document type, processing instructions, CDATA, text
 * other than layout whitespace, and markup past fixed limits on depth, element and attribute
 * counts, and name and value lengths. A refusal or a stop from a hook halts the parser, and read
 * reports the first refusal, or expat's error, as one line; it is empty on success and after a
 * stop. readBytes loads a regular file up to a size limit for read to take.
 */
#include "presets/StrictXmlReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Far above anything a document of ours holds (depth 3, a few dozen elements and attributes,
// names of a few dozen bytes, values of a few kilobytes), and small enough that what a reader
// keeps stays cheap.
constexpr int maximumDepth = 32;
constexpr int maximumElements = 1000;
constexpr int maximumAttributes = 2000;
constexpr size_t maximumMarkupNameBytes = 256;
constexpr size_t maximumValueBytes = 4096;

// The four characters XML counts as whitespace.
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct FileDescriptor
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one; fstat then refuses both as not regular.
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

    // Negative when open failed, and then the destructor has nothing to close.
    const int handle;
};
} // namespace

struct StrictXmlReader::Parser
{
    // The Parser itself is expat's user data, and each handler turns it back into a Parser with
    // of.
    explicit Parser (StrictXmlReader& readerToCall)
        : reader (readerToCall)
        , handle (XML_ParserCreate ("UTF-8"), XML_ParserFree)
    {
        // The parser's protection against entity amplification stays on as expat sets it, and
        // no document type (the only place entities can be declared) gets past its start.
        auto* p = handle.get();
        XML_SetUserData (p, this);
        XML_SetStartDoctypeDeclHandler (p, [] (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
                                        { of (self).reader.refuse ("a document type declaration"); });
        // Returning an error from this handler makes any reference to an external entity end the
        // parse with an error.
        XML_SetExternalEntityRefHandler (p, [] (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                                const XML_Char*) { return static_cast<int> (XML_STATUS_ERROR); });
        XML_SetProcessingInstructionHandler (p, [] (void* self, const XML_Char*, const XML_Char*)
                                             { of (self).reader.refuse ("a processing instruction"); });
        XML_SetStartCdataSectionHandler (p, [] (void* self) { of (self).reader.refuse ("a CDATA section"); });
        // Expat may split one run of text into several calls; each piece is checked on its own.
        XML_SetCharacterDataHandler (p, [] (void* self, const XML_Char* text, int length)
                                     { of (self).characters (text, length); });
        XML_SetElementHandler (
            p,
            [] (void* self, const XML_Char* name, const XML_Char** attributes)
            { of (self).startElement (name, attributes); },
            [] (void* self, const XML_Char*) { of (self).reader.endElement (--of (self).depth); });
    }

    static Parser& of (void* self) { return *static_cast<Parser*> (self); }

    // Our formats have no text: only the spaces and line breaks that lay elements out.
    void characters (const XML_Char* text, int length)
    {
        if (!std::all_of (text, text + length, isSpace))
            reader.refuse ("text where " + reader.kind + " has none");
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        // The level is the depth before this element: 0 for the root, 1 for its children. A 33rd
        // nested level is refused.
        const auto level = depth++;
        if (depth > maximumDepth)
            return reader.refuse ("elements nested deeper than " + reader.kind + "'s");
        // The element and attribute counts run over the whole document, not per parent.
        if (++elements > maximumElements)
            return reader.refuse ("more elements than " + reader.kind + " can hold");
        if (std::strlen (name) > maximumMarkupNameBytes)
            return reader.refuse ("an element name longer than " + reader.kind + "'s");

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++attributeCount > maximumAttributes)
                return reader.refuse ("more attributes than " + reader.kind + " can hold");
            if (std::strlen (attribute[0]) > maximumMarkupNameBytes)
                return reader.refuse ("an attribute name longer than " + reader.kind + "'s");
            if (std::strlen (attribute[1]) > maximumValueBytes)
                return reader.refuse ("an attribute value longer than " + reader.kind + " can hold");
        }
        // The hook is called only after every check on the element and all its attributes has
        // passed.
        reader.element (level, name, attributes);
    }

    StrictXmlReader& reader;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> handle;
    int depth = 0;
    int elements = 0;
    int attributeCount = 0;
};

StrictXmlReader::StrictXmlReader (juce::String documentKind)
    : kind (std::move (documentKind))
    , parser (std::make_unique<Parser> (*this))
{
}

StrictXmlReader::~StrictXmlReader() = default;

juce::String StrictXmlReader::read (const char* text, size_t numBytes)
{
    // The whole text goes to expat in one call marked final, so a reader parses one document. The
    // int cast depends on callers' size limits, such as PresetDocument's 256 KiB.
    const auto status = XML_Parse (parser->handle.get(), text, static_cast<int> (numBytes), XML_TRUE);
    // A halted parse also returns an error status, so the refusal is checked before the status.
    if (refusal.isNotEmpty())
        return "it holds " + refusal;
    // A stop requested by a hook counts as success even though expat reports the parse as aborted.
    if (stoppedEarly || status == XML_STATUS_OK)
        return {};
    return "it is not well-formed XML (line " +
           juce::String (static_cast<juce::int64> (XML_GetCurrentLineNumber (parser->handle.get()))) + ": " +
           XML_ErrorString (XML_GetErrorCode (parser->handle.get())) + ")";
}

void StrictXmlReader::refuse (const juce::String& why)
{
    // Only the first reason is kept, so the message names what halted the parse.
    if (refusal.isEmpty())
        refusal = why;
    XML_StopParser (parser->handle.get(), XML_FALSE);
}

void StrictXmlReader::stop()
{
    // A stop carries no reason, so read returns empty for it.
    stoppedEarly = true;
    XML_StopParser (parser->handle.get(), XML_FALSE);
}

StrictXmlReader::FileContent StrictXmlReader::readBytes (const juce::File& file, juce::int64 maximumBytes,
                                                         const juce::String& kind)
{
    const FileDescriptor descriptor (file);
    struct stat status
    {
    };
    if (descriptor.handle < 0)
        return {{}, "it cannot be opened"};
    // Directories, FIFOs and devices are refused before any byte is read.
    if (::fstat (descriptor.handle, &status) != 0 || !S_ISREG (status.st_mode))
        return {{}, "it is not a regular file"};

    // Whatever size the file reports, never more than one chunk past the limit is read.
    juce::MemoryOutputStream content;
    char chunk[65536];
    // For example, with a 256 KiB limit, a file of exactly 262144 bytes reaches the limit after
    // four 64 KiB reads, the next read returns 0, and it is accepted; one byte more pushes the
    // size past the limit, the loop ends and the file is refused.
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
        return {{}, "it is larger than " + kind + " can be"};
    return {content.getMemoryBlock(), {}};
}
