#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's named colours, shared by both look-and-feels, the editor and the displays.
namespace Palette
{
inline const juce::Colour background { 0xff0a0a0a };
inline const juce::Colour titleBar { 0xff141414 };
inline const juce::Colour panel { 0xff1a1a1a };
inline const juce::Colour outline { 0xff2e2e2e };
inline const juce::Colour accent { 0xff00ffcc };
inline const juce::Colour buttonOn { 0xff007755 };
inline const juce::Colour textDim { 0xff888888 };
inline const juce::Colour textBright { 0xffeeeeee };
inline const juce::Colour warm { 0xffffaa33 };
inline const juce::Colour presetBar { 0xff0a0e0e };
} // namespace Palette
