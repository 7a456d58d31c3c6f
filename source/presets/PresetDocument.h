#pragma once

#include "presets/StrictXmlReader.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What Brammolt takes from a state block's or a preset file's XML: the fields it knows and
// nothing else. Every document from outside (a host's project, the application's saved state,
// a preset file, a factory preset being delivered, the renderer's --preset) is read by expat
// into this, so no document can crash, stall or bloat the process that opens it, and a later
// save writes only what is here.
struct PresetDocument
{
    struct Parameter
    {
        const char* id; // one of ParameterIds::all
        // The value in the parameter's own units; none when the document gives none or one no
        // float can hold, which means the parameter's default.
        std::optional<double> value;
    };

    // The root's preset and folder names that are present, in the document's order, so that a
    // document saves back as it came.
    std::vector<std::pair<const char*, juce::String>> names;
    juce::String editorWidth;
    // The first PARAM of each known parameter, in the document's order.
    std::vector<Parameter> parameters;
    // The first PresetSnapshot's p0, p1, ... up to the first missing one.
    std::vector<float> snapshot;

    // One of the root's preset or folder names; empty when absent.
    juce::String name (const char* attribute) const;

    // The document, or none and one line saying why it was refused.
    struct Reading;

    // A preset or state holds a few dozen elements in a few kilobytes; far larger files are not
    // ours and are refused unread. The parser reads a whole start tag before its handler can
    // count the attributes, so this also bounds what a flood of them costs.
    static constexpr juce::int64 maximumBytes = 256 * 1024;

    static Reading read (const char* text, size_t numBytes);

    // Reads the file as readBytes does, then as read does.
    static Reading readFile (const juce::File& file);

    using FileContent = StrictXmlReader::FileContent;

    // Reads regular files only, never more than maximumBytes.
    static FileContent readBytes (const juce::File& file);
};

struct PresetDocument::Reading
{
    std::optional<PresetDocument> document;
    juce::String problem;
};
