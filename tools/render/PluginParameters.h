#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A value in a parameter's own units, clamped to start..end and rounded unless the
// parameter is continuous, as the normalised value a host sends.
float normalisedValue (double value, double start, double end, bool continuous);

// One parameter's course over a render: points in seconds and in the parameter's own units,
// held before the first point and after the last, straight lines between them for continuous
// values (rounded for whole numbers), steps for switches and choices.
class AutomationLane
{
public:
    enum class Shape
    {
        linear,
        whole,
        stepped
    };

    struct Point
    {
        double seconds;
        double value;
    };

    AutomationLane (int parameterIndex, Shape shape, double start, double end, std::vector<Point> points);

    int parameterIndex() const { return index; }

    // The parameter's normalised value at this time.
    float valueAt (double seconds) const;

private:
    int index;
    Shape shape;
    double start;
    double end;
    std::vector<Point> points;
};

// The plug-in's parameters as a host sees them, addressed by their identifiers. A VST3 host
// gets numeric ids only and an LV2 host sorts them its own way, so the identifiers are bound
// through the parameters' names. Kinds, ranges and units come from the table the plug-in is
// built from; texts from the hosted plug-in.
class PluginParameters
{
public:
    // Throws RenderError when the instance does not carry Brammolt's parameters.
    explicit PluginParameters (juce::AudioPluginInstance& pluginToControl);

    // Every parameter back to the plug-in's default. A new instance starts on the first preset
    // of the user's library; a render starts from here instead, the same on every machine.
    void resetToDefaults();

    // Sets a parameter from a value in its own units or from its text, e.g. "0.25",
    // "-6 dB", "On" or "1/16". Throws RenderError for an unknown identifier or a value
    // that does not fit the parameter.
    void set (const juce::String& identifier, const juce::String& value);

    // Applies the PARAM values of a preset file (.shd), read as the plug-in reads it: unknown
    // ids are ignored, a PARAM without a value (or with one no float can hold) means the
    // default, parameters without a PARAM keep their value. Throws RenderError naming why a
    // file is refused.
    void applyPreset (const juce::File& presetFile);

    // A lane for a parameter from points whose values are given like set()'s, e.g. "0:1/4" or
    // "2.5:-6 dB"; throws RenderError as set() does.
    AutomationLane lane (const juce::String& identifier, const std::vector<std::pair<double, juce::String>>& points) const;

    // Sets every lane's parameter to the lane's value at the start, so that the first block
    // starts there instead of moving to it.
    static void applyStart (juce::AudioPluginInstance& plugin, const std::vector<AutomationLane>& lanes);

    // Every parameter's normalised value in host order, to give another instance the same settings.
    std::vector<float> values() const;
    static void apply (juce::AudioPluginInstance& plugin, const std::vector<float>& values);

    // One line per parameter: identifier, name, range, default and current text.
    juce::String listing() const;

private:
    struct Binding
    {
        const ParameterFacts* facts;
        juce::AudioProcessorParameter* parameter;
    };

    static float normalisedFromValue (const ParameterFacts& facts, double value);

    const Binding& find (const juce::String& identifier) const;
    float normalisedFromText (const Binding& binding, const juce::String& text) const;
    juce::StringArray stepTexts (const Binding& binding) const;
    juce::String rangeText (const Binding& binding) const;
    juce::String withUnit (const Binding& binding, const juce::String& text) const;

    juce::AudioPluginInstance& plugin;
    std::vector<Binding> bindings;
};
