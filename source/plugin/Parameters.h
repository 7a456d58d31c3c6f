#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

inline constexpr int parameterVersionHint = 1;

// Every float parameter shows two decimals and reads back the text's leading number.
juce::String floatToText (float value, int maximumLength);
float textToFloat (const juce::String& text);

juce::StringArray subdivisionChoices();

// The processor's parameters, one for each row of parameterTable.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Linear gain of a decibel value, with -100 dB and below as silence.
float decibelsToGain (float decibels);
