/*
 * Builds a font at the given height and style from the platform's default monospaced typeface.
 */
#include "lookandfeel/MonoFont.h"

juce::Font monoFont (float height, int style)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, style));
}
