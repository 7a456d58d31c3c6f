#pragma once

#include "plugin/EditorSize.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The state block a host keeps in its project: the parameters, the current preset with the
// values it was loaded with, and the window's width, as the framework's binary XML.
namespace ProjectState
{
void write (juce::AudioProcessorValueTreeState& parameters, const PresetLibrary& presets, const EditorSize& editorSize,
            juce::MemoryBlock& destination);

// Restores what a block holds; a block that cannot be read changes nothing.
void restore (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters, PresetLibrary& presets,
              EditorSize& editorSize);
} // namespace ProjectState
