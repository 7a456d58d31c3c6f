#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// Anything that stops a render, printed on one line: before any file is rendered it ends the
// run (ExitStatus::refused), while a file renders it fails that file (ExitStatus::filesFailed).
struct RenderError : std::runtime_error
{
    explicit RenderError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// Thrown between two blocks of a file once the run is interrupted; the file is given up
// without a message of its own.
struct RenderInterrupted
{
};
