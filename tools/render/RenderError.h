#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// Anything that stops a render: the message is printed on one line and the tool exits with status 2.
struct RenderError : std::runtime_error
{
    explicit RenderError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};
