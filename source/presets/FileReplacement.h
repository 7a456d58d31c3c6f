#pragma once

#include <juce_core/juce_core.h>

// Puts new content in place of a file so that it is there whole or not at all: written to a
// temporary file beside it, checked to the last byte written, flushed to the disk and closed,
// then renamed over it. On any failure the file is left as it was, the temporary file is
// removed, and the result says why in a few words (a full disk, a folder that cannot be
// written, a file in the way).
juce::Result replaceFileContent (const juce::File& target, const void* data, size_t size);
