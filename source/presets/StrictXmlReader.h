#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads a document from outside through expat, which sees the bytes once and in linear time.
// Our documents (states, presets, the application's settings) are elements and attributes
// laid out with spaces, nothing else: a document type, a processing instruction but the
// leading declaration, text, CDATA and anything beyond generous limits are refused and stop
// the parse at once. What the document holds reaches the reader through element().
class StrictXmlReader
{
public:
    // `kind` names the document in refusals, e.g. "a preset".
    explicit StrictXmlReader (juce::String kind);
    virtual ~StrictXmlReader();

    StrictXmlReader (const StrictXmlReader&) = delete;
    StrictXmlReader& operator= (const StrictXmlReader&) = delete;

    // Empty when the whole document was read, else one line saying why it was not.
    juce::String read (const char* text, size_t numBytes);

    // A file's bytes, or a line saying why they were not read.
    struct FileContent
    {
        juce::MemoryBlock bytes;
        juce::String problem;
    };

    // Reads regular files only (a device or a pipe could be read forever, or block on open),
    // never more than maximumBytes; `kind` names the document if it is larger.
    static FileContent readBytes (const juce::File& file, juce::int64 maximumBytes, const juce::String& kind);

protected:
    // An element's start, at `level` 0 for the root; `attributes` alternates names and values
    // and ends with a null. Names and values are UTF-8.
    virtual void element (int level, const char* name, const char** attributes) = 0;
    virtual void endElement (int /*level*/) {}

    // Ends the parse: with `why` as the reason the document is refused, or, with none, as
    // read (the reader has seen all it wants).
    void refuse (const juce::String& why);
    void stop();

    const juce::String kind;

private:
    struct Parser;
    std::unique_ptr<Parser> parser;
    juce::String refusal;
    bool stoppedEarly = false;
};
