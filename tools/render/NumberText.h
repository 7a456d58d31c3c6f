#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <optional>

// A finite decimal number making up the whole text (surrounding spaces and a leading plus
// allowed); anything else is not a number, so "12abc" never passes as 12.
inline std::optional<double> parseNumber (const juce::String& text)
{
    auto trimmed = text.trim();
    if (trimmed.startsWithChar ('+'))
        trimmed = trimmed.substring (1);

    const auto utf8 = trimmed.toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [stop, error] = std::from_chars (utf8.data(), end, value);
    if (utf8.empty() || error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
