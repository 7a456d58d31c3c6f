#include "plugin/Parameters.h"

juce::String floatToText (float value, int)
{
    return juce::String (value, 2);
}

float textToFloat (const juce::String& text)
{
    return text.getFloatValue();
}

juce::StringArray subdivisionChoices()
{
    return { "1/4", "1/8", "1/16", "1/8T", "1/16T", "1/32", "1/64", "1/8.", "1/16." };
}

float decibelsToGain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels, -100.0f);
}

namespace
{
struct FloatSpec
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue;
    const char* unit;
};

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatSpec& spec)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (spec.unit)
                                .withStringFromValueFunction (floatToText)
                                .withValueFromStringFunction (textToFloat);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, parameterVersionHint },
                                                        spec.name,
                                                        juce::NormalisableRange<float> (spec.start, spec.end, spec.step),
                                                        spec.defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersionHint }, name, false);
}

std::unique_ptr<juce::AudioParameterInt> makeInt (const char* id, const char* name, int min, int max, int defaultValue)
{
    return std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, parameterVersionHint }, name, min, max, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ({ id::inputGain, "Input Gain", -72.0f, 36.0f, 0.001f, 0.0f, "dB" }),
                makeFloat ({ id::dryWet, "Dry/Wet", 0.0f, 1.0f, 0.001f, 0.5f, "" }),
                makeFloat ({ id::drive, "Drive", 1.0f, 8.0f, 0.01f, 1.0f, "" }),
                makeBool (id::freeze, "Freeze"),
                makeFloat ({ id::rate, "Rate", 0.0f, 10.0f, 0.001f, 1.0f, "" }),
                makeFloat ({ id::dcOffset, "DC Offset", 0.0f, 0.5f, 0.0001f, 0.0f, "" }),
                makeFloat ({ id::chaos, "Chaos", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeFloat ({ id::glitchProb, "Glitch Prob", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeFloat ({ id::reverseProb, "Reverse Prob", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeBool (id::zcReverse, "ZC Reverse"),
                makeBool (id::syncOn, "Sync On"),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id::subdivision, parameterVersionHint },
                                                              "Subdivision",
                                                              subdivisionChoices(),
                                                              1),
                makeFloat ({ id::bpm, "BPM", 40.0f, 240.0f, 0.1f, 120.0f, " BPM" }),
                makeInt (id::bitDepth, "Bit Depth", 1, 24, 24),
                makeInt (id::srReduction, "SR Reduction", 1, 64, 1),
                makeBool (id::singleWin, "Single Win"),
                makeFloat ({ id::leveler, "Leveler", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeFloat ({ id::quant, "Quant", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeFloat ({ id::trans, "Trans", 0.0f, 1.0f, 0.001f, 0.0f, "" }),
                makeBool (id::gridLock, "Grid Lock"));
    return layout;
}
