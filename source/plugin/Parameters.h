#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The identifiers are the host's parameter order and the preset snapshot's index order.
namespace ParameterIds
{
inline constexpr auto inputGain = "Input Gain";
inline constexpr auto dryWet = "DryWet";
inline constexpr auto drive = "Drive";
inline constexpr auto freeze = "Freeze";
inline constexpr auto rate = "Rate";
inline constexpr auto dcOffset = "DCoffset";
inline constexpr auto chaos = "Chaos";
inline constexpr auto glitchProb = "Glitch Prob";
inline constexpr auto reverseProb = "Reverse Prob";
inline constexpr auto zcReverse = "ZC Reverse";
inline constexpr auto syncOn = "Sync On";
inline constexpr auto subdivision = "Subdivision";
inline constexpr auto bpm = "BPM";
inline constexpr auto bitDepth = "Bit Depth";
inline constexpr auto srReduction = "SR Reduction";
inline constexpr auto singleWin = "Single Win";
inline constexpr auto leveler = "Leveler";
inline constexpr auto quant = "Quant";
inline constexpr auto trans = "Trans";
inline constexpr auto gridLock = "Grid Lock";

inline constexpr std::array<const char*, 20> all{
    inputGain, dryWet,      drive, freeze,   rate,        dcOffset,  chaos,   glitchProb, reverseProb, zcReverse,
    syncOn,    subdivision, bpm,   bitDepth, srReduction, singleWin, leveler, quant,      trans,       gridLock};

// Parameters that came after the first release. A state or preset written before one of them
// was made without it, so it loads that parameter at its default rather than leaving it as it is.
inline constexpr std::array<const char*, 1> addedLater{gridLock};
} // namespace ParameterIds

inline constexpr int parameterVersionHint = 1;

// Every float parameter shows two decimals and reads back the text's leading number.
juce::String floatToText (float value, int maximumLength);
float textToFloat (const juce::String& text);

juce::StringArray subdivisionChoices();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Linear gain of a decibel value, with -100 dB and below as silence.
float decibelsToGain (float decibels);
