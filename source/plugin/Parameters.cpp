/*
 * Builds the processor's parameter layout from parameterTable, making one float, bool, choice or
 * int parameter per row according to its kind. It also supplies the text conversions and the
 * decibel helper that these parameters and the audio side use.
 */
#include "plugin/Parameters.h"

// The maximum length is ignored, and 0.5 shows as "0.50".
juce::String floatToText (float value, int)
{
    return juce::String (value, 2);
}

float textToFloat (const juce::String& text)
{
    // Text with a unit after the number, such as "3.5 dB", gives 3.5, and text without a leading
    // number gives 0.
    return text.getFloatValue();
}

juce::StringArray subdivisionChoices()
{
    return juce::StringArray (subdivisionNames.data(), static_cast<int> (subdivisionNames.size()));
}

float decibelsToGain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels, -100.0f);
}

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterFacts& facts)
{
    // Every parameter carries the same version hint.
    const juce::ParameterID id{facts.id, parameterVersionHint};
    switch (facts.kind)
    {
    case ParameterKind::continuous:
        return std::make_unique<juce::AudioParameterFloat> (
            id, facts.name, juce::NormalisableRange<float> (facts.start, facts.end, facts.step), facts.defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel (facts.unit)
                .withStringFromValueFunction (floatToText)
                .withValueFromStringFunction (textToFloat));
    case ParameterKind::toggle:
        // The default is on only above 0.5, the same threshold that isOn uses.
        return std::make_unique<juce::AudioParameterBool> (id, facts.name, facts.defaultValue > 0.5f);
    case ParameterKind::choice:
        // Subdivision is the only choice, so its default of 1.0 becomes index 1, "1/8".
        return std::make_unique<juce::AudioParameterChoice> (id, facts.name, subdivisionChoices(),
                                                             static_cast<int> (facts.defaultValue));
    case ParameterKind::whole:
        // Breaks out to the int parameter below, which keeps a return after the switch on every
        // path.
        break;
    }
    return std::make_unique<juce::AudioParameterInt> (id, facts.name, static_cast<int> (facts.start),
                                                      static_cast<int> (facts.end),
                                                      static_cast<int> (facts.defaultValue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Rows are added in table order, which becomes the host's order.
    for (const auto& facts : parameterTable)
        layout.add (makeParameter (facts));
    return layout;
}
