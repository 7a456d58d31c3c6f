#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// Rows of cells as lines of columns two spaces apart, trailing spaces trimmed. The first
// column lines up on the left; the others too, or on the right when they hold figures.
inline juce::String tableText (const std::vector<juce::StringArray>& rows, bool figuresOnTheRight)
{
    std::vector<int> widths;
    for (const auto& row : rows)
    {
        widths.resize (std::max (widths.size(), static_cast<size_t> (row.size())), 0);
        for (int column = 0; column < row.size(); ++column)
            widths[static_cast<size_t> (column)] = std::max (widths[static_cast<size_t> (column)], row[column].length());
    }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int column = 0; column < row.size(); ++column)
        {
            const auto width = widths[static_cast<size_t> (column)];
            line << (column > 0 && figuresOnTheRight ? row[column].paddedLeft (' ', width)
                                                     : row[column].paddedRight (' ', width))
                 << "  ";
        }
        text << line.trimEnd() << "\n";
    }
    return text;
}
