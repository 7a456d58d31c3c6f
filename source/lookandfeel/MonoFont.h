#pragma once

#include <juce_graphics/juce_graphics.h>

// The one font the plug-in creates: the platform's default monospaced typeface, nothing
// embedded. style is juce::Font::plain or juce::Font::bold.
juce::Font monoFont (float height, int style = juce::Font::plain);
