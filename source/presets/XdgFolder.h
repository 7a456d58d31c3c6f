#pragma once

#include <juce_core/juce_core.h>

// A folder named by an XDG base-directory variable ($XDG_CONFIG_HOME, $XDG_DATA_HOME):
// the variable's value when it is an absolute path, the given default otherwise (unset,
// empty or relative values are ignored, as the XDG rules say).
inline juce::File xdgFolder (const char* variable, const juce::File& otherwise)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    return value.isNotEmpty() && juce::File::isAbsolutePath (value) ? juce::File (value) : otherwise;
}
