/*
 * Holds the window width clamped to its limits, derives the proportional height from it, and saves
 * or restores the width as an attribute of the state.
 */
#include "plugin/EditorSize.h"

int EditorSize::heightFor (int width) noexcept
{
    // Integer division rounded to the nearest value: width 1000 gives (490000 + 350) / 700 = 700.
    return (width * baseHeight + baseWidth / 2) / baseWidth;
}

void EditorSize::setWidth (int newWidth) noexcept
{
    width = juce::jlimit (minimumWidth, maximumWidth, newWidth);
}

void EditorSize::writeTo (juce::XmlElement& stateRoot) const
{
    stateRoot.setAttribute (widthAttribute, getWidth());
}

void EditorSize::restoreFrom (const juce::String& widthText)
{
    // Anything but a plain number, as a hand-edited project might hold, counts as missing.
    const auto text = widthText.trim();
    // The six-digit cap keeps getIntValue from overflowing. For example, "abc" or "-5" give 700
    // and "99999" is clamped to 1400.
    setWidth (text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 6 ? text.getIntValue()
                                                                                          : baseWidth);
}
