#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The plug-in's parameters as a host sees them, addressed by their identifiers. A VST3 host
// gets numeric ids only and an LV2 host sorts them its own way, so the identifiers are bound
// through the parameters' names.
class PluginParameters
{
public:
    // Throws RenderError when the instance does not carry Brammolt's parameters.
    explicit PluginParameters (juce::AudioPluginInstance& plugin);

    // Sets a parameter from a value in its own units or from its text, e.g. "0.25",
    // "-6 dB", "On" or "1/16". Throws RenderError for an unknown identifier or a value
    // that does not fit the parameter.
    void set (const juce::String& identifier, const juce::String& value);

    // Applies the PARAM values of a preset file (.shd) by identifier, as the plug-in's
    // own preset loader does: unknown ids are ignored, a PARAM without a value means the
    // default, parameters without a PARAM keep their value.
    void applyPreset (const juce::File& presetFile);

    // One line per parameter: identifier, name, range, default and current text.
    juce::String listing() const;

private:
    enum class Kind
    {
        continuous,
        toggle,
        choice,
        whole
    };

    struct Spec
    {
        const char* identifier;
        const char* name;
        Kind kind;
        double start;
        double end;
        const char* unit;
    };

    struct Binding
    {
        const Spec* spec;
        juce::AudioProcessorParameter* parameter;
    };

    static const std::vector<Spec>& specs();
    static float normalisedFromValue (const Spec& spec, double value);

    const Binding& find (const juce::String& identifier) const;
    float normalisedFromText (const Binding& binding, const juce::String& text) const;
    juce::StringArray stepTexts (const Binding& binding) const;
    juce::String rangeText (const Binding& binding) const;
    juce::String withUnit (const Binding& binding, const juce::String& text) const;

    std::vector<Binding> bindings;
};
