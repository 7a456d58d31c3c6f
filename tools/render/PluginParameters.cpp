#include "PluginParameters.h"

#include "NumberText.h"
#include "RenderError.h"
#include "TextTable.h"
#include "presets/PresetDocument.h"

#include <algorithm>
#include <cstring>

const std::vector<PluginParameters::Spec>& PluginParameters::specs()
{
    static const std::vector<Spec> table {
        { "Input Gain", "Input Gain", Kind::continuous, -72.0, 36.0, "dB" },
        { "DryWet", "Dry/Wet", Kind::continuous, 0.0, 1.0, "" },
        { "Drive", "Drive", Kind::continuous, 1.0, 8.0, "" },
        { "Freeze", "Freeze", Kind::toggle, 0.0, 1.0, "" },
        { "Rate", "Rate", Kind::continuous, 0.0, 10.0, "" },
        { "DCoffset", "DC Offset", Kind::continuous, 0.0, 0.5, "" },
        { "Chaos", "Chaos", Kind::continuous, 0.0, 1.0, "" },
        { "Glitch Prob", "Glitch Prob", Kind::continuous, 0.0, 1.0, "" },
        { "Reverse Prob", "Reverse Prob", Kind::continuous, 0.0, 1.0, "" },
        { "ZC Reverse", "ZC Reverse", Kind::toggle, 0.0, 1.0, "" },
        { "Sync On", "Sync On", Kind::toggle, 0.0, 1.0, "" },
        { "Subdivision", "Subdivision", Kind::choice, 0.0, 8.0, "" },
        { "BPM", "BPM", Kind::continuous, 40.0, 240.0, "BPM" },
        { "Bit Depth", "Bit Depth", Kind::whole, 1.0, 24.0, "" },
        { "SR Reduction", "SR Reduction", Kind::whole, 1.0, 64.0, "" },
        { "Single Win", "Single Win", Kind::toggle, 0.0, 1.0, "" },
        { "Leveler", "Leveler", Kind::continuous, 0.0, 1.0, "" },
        { "Quant", "Quant", Kind::continuous, 0.0, 1.0, "" },
        { "Trans", "Trans", Kind::continuous, 0.0, 1.0, "" },
        { "Grid Lock", "Grid Lock", Kind::toggle, 0.0, 1.0, "" },
    };
    return table;
}

PluginParameters::PluginParameters (juce::AudioPluginInstance& pluginToControl) : plugin (pluginToControl)
{
    const auto& parameters = plugin.getParameters();
    for (const auto& spec : specs())
    {
        const auto match = std::find_if (parameters.begin(), parameters.end(),
                                         [&] (const auto* parameter) { return parameter->getName (100) == spec.name; });
        if (match == parameters.end())
            throw RenderError ("the plug-in '" + plugin.getName() + "' is not Brammolt: it has no parameter '" +
                               spec.name + "'");
        bindings.push_back ({ &spec, *match });
    }
}

const PluginParameters::Binding& PluginParameters::find (const juce::String& identifier) const
{
    const auto match =
        std::find_if (bindings.begin(), bindings.end(),
                      [&] (const Binding& binding) { return identifier.equalsIgnoreCase (binding.spec->identifier); });
    if (match == bindings.end())
        throw RenderError ("unknown parameter '" + identifier + "' (see --list-params)");
    return *match;
}

float normalisedValue (double value, double start, double end, bool continuous)
{
    auto clamped = std::clamp (value, start, end);
    if (! continuous)
        clamped = std::floor (clamped + 0.5);
    return static_cast<float> ((clamped - start) / (end - start));
}

float PluginParameters::normalisedFromValue (const Spec& spec, double value)
{
    return normalisedValue (value, spec.start, spec.end, spec.kind == Kind::continuous);
}

AutomationLane::AutomationLane (int parameterIndex, Shape laneShape, double rangeStart, double rangeEnd,
                                std::vector<Point> lanePoints)
    : index (parameterIndex)
    , shape (laneShape)
    , start (rangeStart)
    , end (rangeEnd)
    , points (std::move (lanePoints))
{
}

float AutomationLane::valueAt (double seconds) const
{
    // The last point at or before this time; a later point at the same time wins, so two
    // points at one time make a jump.
    const auto next = std::upper_bound (points.begin(), points.end(), seconds,
                                        [] (double time, const Point& point) { return time < point.seconds; });
    if (next == points.begin())
        return normalisedValue (points.front().value, start, end, shape == Shape::linear);
    const auto& before = *std::prev (next);
    if (next == points.end() || shape == Shape::stepped)
        return normalisedValue (before.value, start, end, shape == Shape::linear);

    const auto share = (seconds - before.seconds) / (next->seconds - before.seconds);
    return normalisedValue (before.value + share * (next->value - before.value), start, end, shape == Shape::linear);
}

juce::StringArray PluginParameters::stepTexts (const Binding& binding) const
{
    juce::StringArray texts;
    const auto last = std::max (1, binding.parameter->getNumSteps() - 1);
    for (int step = 0; step <= last; ++step)
        texts.add (binding.parameter->getText (static_cast<float> (step) / static_cast<float> (last), 100));
    return texts;
}

float PluginParameters::normalisedFromText (const Binding& binding, const juce::String& text) const
{
    const auto& spec = *binding.spec;
    const auto rejected = [&] (const juce::String& expectation)
    { return RenderError ("'" + text + "' is not a value for " + spec.identifier + " (" + expectation + ")"); };

    if (spec.kind == Kind::toggle)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return 0.0f;
        throw rejected ("On or Off");
    }

    if (spec.kind == Kind::choice)
    {
        const auto texts = stepTexts (binding);
        const auto index = texts.indexOf (text.trim(), true);
        if (index >= 0)
            return static_cast<float> (index) / static_cast<float> (texts.size() - 1);
        if (const auto number = parseNumber (text); number.has_value() &&
                                                    juce::exactlyEqual (*number, std::floor (*number)) &&
                                                    *number >= spec.start && *number <= spec.end)
            return normalisedFromValue (spec, *number);
        throw rejected ("one of " + texts.joinIntoString (" "));
    }

    auto numberText = text.trim();
    if (juce::String unit (spec.unit); unit.isNotEmpty() && numberText.endsWithIgnoreCase (unit))
        numberText = numberText.dropLastCharacters (unit.length());

    const auto number = parseNumber (numberText);
    const auto range = juce::String (spec.start) + " to " + juce::String (spec.end);
    if (! number.has_value())
        throw rejected ("a number from " + range);
    if (spec.kind == Kind::whole && ! juce::exactlyEqual (*number, std::floor (*number)))
        throw rejected ("a whole number from " + range);
    if (*number < spec.start || *number > spec.end)
        throw rejected ("out of range: " + range);
    return normalisedFromValue (spec, *number);
}

void PluginParameters::resetToDefaults()
{
    for (const auto& binding : bindings)
        binding.parameter->setValue (binding.parameter->getDefaultValue());
}

void PluginParameters::set (const juce::String& identifier, const juce::String& value)
{
    const auto& binding = find (identifier);
    binding.parameter->setValue (normalisedFromText (binding, value));
}

void PluginParameters::applyPreset (const juce::File& presetFile)
{
    const auto path = presetFile.getFullPathName();
    if (! presetFile.existsAsFile())
        throw RenderError ("preset " + path + (presetFile.isDirectory() ? " is a folder" : " does not exist"));

    const auto reading = PresetDocument::readFile (presetFile);
    if (!reading.document.has_value())
        throw RenderError ("preset " + path + " is not a Brammolt preset (" + reading.problem + ")");

    for (const auto& [identifier, value] : reading.document->parameters)
    {
        const auto match = std::find_if (bindings.begin(), bindings.end(),
                                         [&] (const Binding& binding)
                                         { return std::strcmp (identifier, binding.spec->identifier) == 0; });
        if (match != bindings.end())
            match->parameter->setValue (value.has_value() ? normalisedFromValue (*match->spec, *value)
                                                          : match->parameter->getDefaultValue());
    }
}

AutomationLane PluginParameters::lane (const juce::String& identifier,
                                       const std::vector<std::pair<double, juce::String>>& points) const
{
    const auto& binding = find (identifier);
    const auto& spec = *binding.spec;
    std::vector<AutomationLane::Point> lanePoints;
    for (const auto& [seconds, text] : points)
    {
        const auto normalised = static_cast<double> (normalisedFromText (binding, text));
        lanePoints.push_back ({ seconds, spec.start + normalised * (spec.end - spec.start) });
    }

    const auto shape = spec.kind == Kind::continuous ? AutomationLane::Shape::linear
                       : spec.kind == Kind::whole    ? AutomationLane::Shape::whole
                                                     : AutomationLane::Shape::stepped;
    // Where the host lists it, which every instance of one bundle shares.
    const auto position = binding.parameter->getParameterIndex();
    return { position, shape, spec.start, spec.end, std::move (lanePoints) };
}

std::vector<float> PluginParameters::values() const
{
    std::vector<float> result;
    for (const auto* parameter : plugin.getParameters())
        result.push_back (parameter->getValue());
    return result;
}

void PluginParameters::apply (juce::AudioPluginInstance& plugin, const std::vector<float>& values)
{
    const auto& parameters = plugin.getParameters();
    for (size_t i = 0; i < values.size() && i < static_cast<size_t> (parameters.size()); ++i)
        parameters[static_cast<int> (i)]->setValue (values[i]);
}

void PluginParameters::applyStart (juce::AudioPluginInstance& plugin, const std::vector<AutomationLane>& lanes)
{
    const auto& parameters = plugin.getParameters();
    for (const auto& lane : lanes)
        parameters[lane.parameterIndex()]->setValue (lane.valueAt (0.0));
}

juce::String PluginParameters::withUnit (const Binding& binding, const juce::String& text) const
{
    const auto unit = juce::String (binding.spec->unit);
    return unit.isEmpty() ? text : text + " " + unit;
}

juce::String PluginParameters::rangeText (const Binding& binding) const
{
    const auto& parameter = *binding.parameter;
    switch (binding.spec->kind)
    {
    case Kind::toggle:
        return parameter.getText (0.0f, 100) + " / " + parameter.getText (1.0f, 100);
    case Kind::choice:
        return stepTexts (binding).joinIntoString (" ");
    case Kind::continuous:
    case Kind::whole:
        break;
    }
    return withUnit (binding, parameter.getText (0.0f, 100) + " .. " + parameter.getText (1.0f, 100));
}

juce::String PluginParameters::listing() const
{
    std::vector<juce::StringArray> rows { { "IDENTIFIER", "NAME", "RANGE", "DEFAULT", "CURRENT" } };
    for (const auto& binding : bindings)
    {
        const auto& parameter = *binding.parameter;
        rows.push_back ({ binding.spec->identifier, parameter.getName (100), rangeText (binding),
                          withUnit (binding, parameter.getText (parameter.getDefaultValue(), 100)),
                          withUnit (binding, parameter.getCurrentValueAsText()) });
    }

    return tableText (rows, false);
}
