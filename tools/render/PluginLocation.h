#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The bundle to load: the one asked for, else the one built beside this tool, else the one
// installed with it (../lib/vst3), else the user's ~/.vst3/Brammolt.vst3. Throws RenderError
// when none is there.
juce::File locatePlugin (const std::optional<juce::File>& requested);
