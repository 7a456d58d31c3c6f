/*
 * Styles the preset bar with its own look: teal faces and edges, 11-point monospaced text, and
 * popup rows that mark ticked items in a left column. The constants below are shared by the
 * button, menu and combo box drawing. The colour ids set in the constructor cover whatever
 * LookAndFeel_V4 still draws itself.
 */
#include "lookandfeel/LookPreset.h"

#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

using namespace juce;

namespace
{
const Colour face = Palette::presetBar;
const Colour faceHover { 0xff112222 };
const Colour facePressed { 0xff0d2420 }; // also the highlighted menu row
const Colour edge { 0xff004433 };
const Colour text = Palette::accent;
const Colour textBright { 0xff88ffee };

// Both the popup menus and the combo box text take their font from here, so the two always match.
Font presetFont()
{
    return monoFont (11.0f);
}
} // namespace

LookPreset::LookPreset()
{
    setColour (ComboBox::backgroundColourId, Palette::presetBar);
    setColour (ComboBox::textColourId, Palette::accent);
    setColour (ComboBox::outlineColourId, edge);
    setColour (ComboBox::arrowColourId, Palette::accent);
    setColour (PopupMenu::backgroundColourId, Palette::presetBar);
    setColour (PopupMenu::textColourId, Palette::accent);
    setColour (PopupMenu::highlightedBackgroundColourId, facePressed);
    setColour (PopupMenu::highlightedTextColourId, Colour (0xffaaffee));
}

void LookPreset::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool shouldDrawButtonAsHighlighted,
                                       bool shouldDrawButtonAsDown)
{
    // A half-pixel origin with one pixel less width and height centres the 0.8 outline on whole
    // pixels inside the button.
    const Rectangle<float> area (0.5f, 0.5f, (float) jmax (button.getWidth() - 1, 0),
                                 (float) jmax (button.getHeight() - 1, 0));
    // The pressed state wins over hover, and hover wins over the plain face.
    g.setColour (shouldDrawButtonAsDown ? facePressed : shouldDrawButtonAsHighlighted ? faceHover : face);
    g.fillRoundedRectangle (area, 2.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (area, 2.0f, 0.8f);
}

void LookPreset::drawButtonText (Graphics& g, TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    g.setColour (shouldDrawButtonAsHighlighted ? textBright : text);
    g.setFont (monoFont (10.5f));
    // The text is inset 2 pixels on each side and kept to a single line.
    g.drawFittedText (button.getButtonText(), 2, 0, jmax (button.getWidth() - 4, 0), jmax (button.getHeight(), 0),
                      Justification::centred, 1);
}

void LookPreset::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (face);
    g.setColour (edge);
    // drawRect draws a 1-pixel border just inside the menu's bounds.
    g.drawRect (0, 0, width, height);
}

// The separator, active, submenu, shortcut, icon and text colour arguments are unused. Submenu
// arrows, shortcut keys, icons and per-item colours are not drawn, and inactive items look like
// active ones.
void LookPreset::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool, bool, bool isHighlighted,
                                    bool isTicked, bool, const String& itemText, const String&, const Drawable*,
                                    const Colour*)
{
    // Separators come through here with an empty text, so they stay blank rows.
    if (isHighlighted)
    {
        g.setColour (facePressed);
        g.fillRect (area);
    }

    g.setFont (getPopupMenuFont());
    g.setColour (isTicked ? textBright : text);
    // The text starts 20 pixels in, after the marker column, and ends 4 pixels before the right
    // edge. A 200-pixel row gives text 176 pixels wide.
    g.drawFittedText (itemText, area.getX() + 20, area.getY(), jmax (jmax (area.getWidth() - 20, 0) - 4, 0),
                      area.getHeight(), Justification::centredLeft, 1);

    if (isTicked)
    {
        g.setColour (text);
        // The marker fills the left 20-pixel column in the normal text colour, while the ticked
        // item's own text is drawn in the bright colour.
        g.drawText (String::fromUTF8 ("\xe2\x97\x8f"),
                    Rectangle<float> ((float) area.getX(), (float) area.getY(), 20.0f, (float) area.getHeight()),
                    Justification::centred, false);
    }
}

Font LookPreset::getPopupMenuFont()
{
    return presetFont();
}

void LookPreset::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (face);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 0.8f);

    Path arrow;
    // The base runs from w - 14 to w - 6 at 2 pixels above the middle, and the tip sits 3 pixels
    // below the middle, drawn at 70 % alpha.
    arrow.addTriangle (w - 14.0f, h / 2.0f - 2.0f, w - 6.0f, h / 2.0f - 2.0f, w - 10.0f, h / 2.0f + 3.0f);
    g.setColour (text.withAlpha (0.7f));
    g.fillPath (arrow);
}

Font LookPreset::getComboBoxFont (ComboBox&)
{
    return presetFont();
}

void LookPreset::positionComboBoxText (ComboBox& box, Label& label)
{
    // Stops 15 pixels short of the right edge, clear of the arrow.
    label.setBounds (5, 1, box.getWidth() - 20, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (Label::textColourId, text);
    // A transparent background lets the face drawn by drawComboBox show behind the text.
    label.setColour (Label::backgroundColourId, Colours::transparentBlack);
}
