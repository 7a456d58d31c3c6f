#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML that came from outside, a host's state block or a preset file, read so that no document
// can crash, stall or exhaust the process that opens it. The framework's parser expands DOCTYPE
// entities without limit, reads past the end of malformed UTF-8, recurses once per nesting level,
// keeps repeated attributes, and grows strings one character reference at a time; so the text is
// screened first against what a state or preset of ours can hold, in one linear pass, and only
// text that passes reaches the parser.
class UntrustedXml
{
public:
    // The document, or null and one line saying why it was refused.
    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> document;
        juce::String problem;
    };

    // A preset or state holds a few dozen elements in a few kilobytes; far larger files are not
    // ours and are refused unread.
    static constexpr juce::int64 maximumBytes = 1 << 20;

    // A file's bytes, or a line saying why they were not read.
    struct FileContent
    {
        juce::MemoryBlock bytes;
        juce::String problem;
    };

    static Parsed parse (const char* text, size_t numBytes);

    // Reads regular files only (a device or a pipe could be read forever, or block on open),
    // never more than maximumBytes.
    static FileContent readFile (const juce::File& file);

    // Reads the file as readFile does, then parses.
    static Parsed parseFile (const juce::File& file);
};
