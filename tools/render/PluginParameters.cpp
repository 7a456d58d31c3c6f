/*
 * Binds each row of the plug-in's parameter table to the hosted parameter with the same name. It
 * then turns typed text, preset entries and automation points into normalised values, using the
 * table's kind, range and unit. Typed identifiers are matched case-insensitively, preset ids
 * exactly. AutomationLane keeps its points in the parameter's own units and normalises them on
 * each query. The static apply and applyStart work on any instance by host index, so settings
 * gathered on one instance carry over to another.
 */
#include "PluginParameters.h"

#include "NumberText.h"
#include "RenderError.h"
#include "TextTable.h"
#include "presets/PresetDocument.h"

#include <algorithm>
#include <cstring>

namespace
{
double startOf (const ParameterFacts& facts)
{
    return static_cast<double> (facts.start);
}

double endOf (const ParameterFacts& facts)
{
    return static_cast<double> (facts.end);
}

// The unit as typed after a value and printed in a listing, without the plug-in's spacing.
juce::String unitOf (const ParameterFacts& facts)
{
    return juce::String (facts.unit).trim();
}
} // namespace

PluginParameters::PluginParameters (juce::AudioPluginInstance& pluginToControl) : plugin (pluginToControl)
{
    const auto& parameters = plugin.getParameters();
    // Bindings follow the table's order. The first table name missing from the plug-in aborts
    // construction, and names are compared as getName returns them, up to 100 characters.
    for (const auto& facts : parameterTable)
    {
        const auto match =
            std::find_if (parameters.begin(), parameters.end(),
                          [&] (const auto* parameter) { return parameter->getName (100) == facts.name; });
        if (match == parameters.end())
            throw RenderError ("the plug-in '" + plugin.getName() + "' is not Brammolt: it has no parameter '" +
                               facts.name + "'");
        bindings.push_back ({&facts, *match});
    }
}

const PluginParameters::Binding& PluginParameters::find (const juce::String& identifier) const
{
    // "Gain" and "gain" both match; the first binding in table order wins.
    const auto match =
        std::find_if (bindings.begin(), bindings.end(),
                      [&] (const Binding& binding) { return identifier.equalsIgnoreCase (binding.facts->id); });
    if (match == bindings.end())
        throw RenderError ("unknown parameter '" + identifier + "' (see --list-params)");
    return *match;
}

// Non-continuous values are rounded half up after clamping: 7.6 on 0..10 becomes 8 and then 0.8,
// and 12 clamps to 10, which gives 1.0.
float normalisedValue (double value, double start, double end, bool continuous)
{
    auto clamped = std::clamp (value, start, end);
    if (! continuous)
        clamped = std::floor (clamped + 0.5);
    return static_cast<float> ((clamped - start) / (end - start));
}

float PluginParameters::normalisedFromValue (const ParameterFacts& facts, double value)
{
    return normalisedValue (value, startOf (facts), endOf (facts), facts.kind == ParameterKind::continuous);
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
    // Before the first point its value is held.
    if (next == points.begin())
        return normalisedValue (points.front().value, start, end, shape == Shape::linear);
    const auto& before = *std::prev (next);
    if (next == points.end() || shape == Shape::stepped)
        return normalisedValue (before.value, start, end, shape == Shape::linear);

    // For points (0 s, 0) and (2 s, 10) on 0..10, the time 0.5 s gives a share of 0.25 and a value
    // of 2.5. That is 0.25 for a linear lane, while a whole lane rounds it to 3 and gives 0.3.
    const auto share = (seconds - before.seconds) / (next->seconds - before.seconds);
    return normalisedValue (before.value + share * (next->value - before.value), start, end, shape == Shape::linear);
}

juce::StringArray PluginParameters::stepTexts (const Binding& binding) const
{
    juce::StringArray texts;
    // Step texts are spread evenly over 0..1: 4 steps give last 3 and positions 0, 1/3, 2/3 and 1.
    // The minimum of 1 keeps the division defined.
    const auto last = std::max (1, binding.parameter->getNumSteps() - 1);
    for (int step = 0; step <= last; ++step)
        texts.add (binding.parameter->getText (static_cast<float> (step) / static_cast<float> (last), 100));
    return texts;
}

float PluginParameters::normalisedFromText (const Binding& binding, const juce::String& text) const
{
    const auto& facts = *binding.facts;
    const auto start = startOf (facts);
    const auto end = endOf (facts);
    const auto rejected = [&] (const juce::String& expectation)
    { return RenderError ("'" + text + "' is not a value for " + facts.id + " (" + expectation + ")"); };

    if (facts.kind == ParameterKind::toggle)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return 0.0f;
        throw rejected ("On or Off");
    }

    if (facts.kind == ParameterKind::choice)
    {
        const auto texts = stepTexts (binding);
        // Choice texts match case-insensitively, and index i maps to i / (count - 1), the same
        // position stepTexts read it from.
        const auto index = texts.indexOf (text.trim(), true);
        if (index >= 0)
            return static_cast<float> (index) / static_cast<float> (texts.size() - 1);
        // A whole number in range is also accepted: "2" on a 0..3 choice gives 2/3.
        if (const auto number = parseNumber (text); number.has_value() &&
                                                    juce::exactlyEqual (*number, std::floor (*number)) &&
                                                    *number >= start && *number <= end)
            return normalisedFromValue (facts, *number);
        throw rejected ("one of " + texts.joinIntoString (" "));
    }

    auto numberText = text.trim();
    // A trailing unit is dropped in any case, so "-6 dB" with unit dB leaves "-6 ", which
    // parseNumber trims.
    if (const auto unit = unitOf (facts); unit.isNotEmpty() && numberText.endsWithIgnoreCase (unit))
        numberText = numberText.dropLastCharacters (unit.length());

    const auto number = parseNumber (numberText);
    const auto range = juce::String (start) + " to " + juce::String (end);
    if (! number.has_value())
        throw rejected ("a number from " + range);
    if (facts.kind == ParameterKind::whole && !juce::exactlyEqual (*number, std::floor (*number)))
        throw rejected ("a whole number from " + range);
    // Out-of-range text is refused here, although normalisedValue would clamp it.
    if (*number < start || *number > end)
        throw rejected ("out of range: " + range);
    return normalisedFromValue (facts, *number);
}

void PluginParameters::resetToDefaults()
{
    // Only bound parameters are reset; others keep their value.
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
        const auto match =
            std::find_if (bindings.begin(), bindings.end(),
                          [&] (const Binding& binding) { return std::strcmp (identifier, binding.facts->id) == 0; });
        if (match != bindings.end())
            match->parameter->setValue (value.has_value() ? normalisedFromValue (*match->facts, *value)
                                                          : match->parameter->getDefaultValue());
    }
}

AutomationLane PluginParameters::lane (const juce::String& identifier,
                                       const std::vector<std::pair<double, juce::String>>& points) const
{
    const auto& binding = find (identifier);
    const auto& facts = *binding.facts;
    const auto start = startOf (facts);
    const auto end = endOf (facts);
    std::vector<AutomationLane::Point> lanePoints;
    for (const auto& [seconds, text] : points)
    {
        // Each text is normalised first, then mapped back to the parameter's own units. On -60..0,
        // "-6 dB" gives 0.9 and then -6, and a choice's text becomes its index.
        const auto normalised = static_cast<double> (normalisedFromText (binding, text));
        lanePoints.push_back ({seconds, start + normalised * (end - start)});
    }

    // Continuous parameters interpolate, whole ones interpolate and round, and every other kind
    // steps.
    const auto shape = facts.kind == ParameterKind::continuous ? AutomationLane::Shape::linear
                       : facts.kind == ParameterKind::whole    ? AutomationLane::Shape::whole
                                                               : AutomationLane::Shape::stepped;
    // Where the host lists it, which every instance of one bundle shares.
    const auto position = binding.parameter->getParameterIndex();
    return {position, shape, start, end, std::move (lanePoints)};
}

std::vector<float> PluginParameters::values() const
{
    std::vector<float> result;
    // Covers every parameter the host lists, bound or not, in host order.
    for (const auto* parameter : plugin.getParameters())
        result.push_back (parameter->getValue());
    return result;
}

void PluginParameters::apply (juce::AudioPluginInstance& plugin, const std::vector<float>& values)
{
    const auto& parameters = plugin.getParameters();
    // Stops at the shorter of the two lists.
    for (size_t i = 0; i < values.size() && i < static_cast<size_t> (parameters.size()); ++i)
        parameters[static_cast<int> (i)]->setValue (values[i]);
}

void PluginParameters::applyStart (juce::AudioPluginInstance& plugin, const std::vector<AutomationLane>& lanes)
{
    const auto& parameters = plugin.getParameters();
    // valueAt(0.0) is what automate computes for the first block.
    for (const auto& lane : lanes)
        parameters[lane.parameterIndex()]->setValue (lane.valueAt (0.0));
}

juce::String PluginParameters::withUnit (const Binding& binding, const juce::String& text) const
{
    const auto unit = unitOf (*binding.facts);
    return unit.isEmpty() ? text : text + " " + unit;
}

juce::String PluginParameters::rangeText (const Binding& binding) const
{
    const auto& parameter = *binding.parameter;
    switch (binding.facts->kind)
    {
    case ParameterKind::toggle:
        // A toggle shows its texts for off and on.
        return parameter.getText (0.0f, 100) + " / " + parameter.getText (1.0f, 100);
    case ParameterKind::choice:
        return stepTexts (binding).joinIntoString (" ");
    case ParameterKind::continuous:
    case ParameterKind::whole:
        break;
    }
    // Continuous and whole parameters show the texts at both ends of the range, followed by the
    // unit.
    return withUnit (binding, parameter.getText (0.0f, 100) + " .. " + parameter.getText (1.0f, 100));
}

juce::String PluginParameters::listing() const
{
    std::vector<juce::StringArray> rows { { "IDENTIFIER", "NAME", "RANGE", "DEFAULT", "CURRENT" } };
    for (const auto& binding : bindings)
    {
        const auto& parameter = *binding.parameter;
        // The current value comes from the parameter's own text, with the table's unit appended.
        rows.push_back ({binding.facts->id, parameter.getName (100), rangeText (binding),
                         withUnit (binding, parameter.getText (parameter.getDefaultValue(), 100)),
                         withUnit (binding, parameter.getCurrentValueAsText())});
    }

    return tableText (rows, false);
}
