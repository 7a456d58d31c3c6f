/*
 * Gives LookAndFeel_V4 its colours from Palette and replaces the drawing of buttons, combo boxes,
 * labels and rotary sliders with flat rounded shapes. A button's toggle state picks between accent
 * and dim colours. Labels and the slider fill take their colours through findColour, so the
 * constructor's colours reach them as well as the drawing inherited from V4.
 */
#include "lookandfeel/IndustrialLAF.h"

#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

using namespace juce;

IndustrialLAF::IndustrialLAF()
{
    // The button overrides below take their colours from Palette directly. Changing a button's
    // buttonColourId or text colour ids therefore has no effect on what they draw.
    setColour (Slider::thumbColourId, Palette::accent);
    setColour (Slider::rotarySliderFillColourId, Palette::accent);
    setColour (Slider::rotarySliderOutlineColourId, Palette::outline);
    setColour (Slider::textBoxTextColourId, Palette::textDim);
    setColour (Slider::textBoxBackgroundColourId, Palette::background);
    setColour (Slider::textBoxOutlineColourId, Palette::outline);
    setColour (TextButton::buttonColourId, Palette::panel);
    setColour (TextButton::buttonOnColourId, Palette::buttonOn);
    setColour (TextButton::textColourOffId, Palette::textDim);
    setColour (TextButton::textColourOnId, Palette::accent);
    setColour (ComboBox::backgroundColourId, Palette::panel);
    setColour (ComboBox::textColourId, Palette::accent);
    setColour (ComboBox::arrowColourId, Palette::accent);
    setColour (ComboBox::outlineColourId, Palette::outline);
    setColour (Label::textColourId, Palette::textDim);
    setColour (PopupMenu::backgroundColourId, Palette::panel);
    setColour (PopupMenu::textColourId, Palette::textBright);
    setColour (PopupMenu::highlightedBackgroundColourId, Palette::outline);
    setColour (PopupMenu::highlightedTextColourId, Palette::accent);
}

void IndustrialLAF::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool shouldDrawButtonAsHighlighted,
                                          bool)
{
    // The shape is inset by one pixel on every side so the 1-pixel outline stays inside the
    // button. jmax keeps the size at zero or above for buttons narrower or shorter than 2 pixels.
    const Rectangle<float> bounds (1.0f, 1.0f, (float) jmax (0, button.getWidth() - 2),
                                   (float) jmax (0, button.getHeight() - 2));
    const bool on = button.getToggleState();

    // A toggled-on button gets the buttonOn body and an accent outline. Hovering brightens either
    // body, and the pressed state does not change the drawing.
    auto body = on ? Palette::buttonOn : Palette::panel;
    if (shouldDrawButtonAsHighlighted)
        body = body.brighter (0.15f);

    g.setColour (body);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (on ? Palette::accent : Palette::outline);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
}

void IndustrialLAF::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setFont (monoFont (10.0f, Font::bold));
    g.setColour (button.getToggleState() ? Palette::accent : Palette::textDim);
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), Justification::centred, 1,
                      0.0f);
}

void IndustrialLAF::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox&)
{
    const Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);

    // Anchored to the right edge so the arrow keeps its place at any width.
    const auto ax = (float) width - 14.0f;
    // The arrow is 8 pixels wide and 6 tall, centred vertically. With a height of 24 its base lies
    // at y 9 and its tip at y 15, and its right corner stays 6 pixels from the edge.
    const auto ay = (float) height * 0.5f - 3.0f;
    Path arrow;
    arrow.addTriangle (ax, ay, ax + 8.0f, ay, ax + 4.0f, ay + 6.0f);
    g.setColour (Palette::accent);
    g.fillPath (arrow);
}

void IndustrialLAF::drawLabel (Graphics& g, Label& label)
{
    // No background: the section panels show through the captions and value boxes.
    const auto& ownFont = label.getFont();
    // A label keeps its own font when that font is taller than 1 and otherwise falls back to
    // 9-point monospaced. The text is inset 2 pixels from each side.
    g.setFont (ownFont.getHeight() > 1.0f ? ownFont : monoFont (9.0f));
    g.setColour (label.findColour (Label::textColourId));
    g.drawFittedText (label.getText(), 2, 0, jmax (0, label.getWidth() - 4), jmax (0, label.getHeight()),
                      label.getJustificationType(), 1, 0.0f);
}

void IndustrialLAF::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                      float rotaryStartAngle, float rotaryEndAngle, Slider& slider)
{
    const auto fill = slider.findColour (Slider::rotarySliderFillColourId);
    // A margin of 3 pixels on each side leaves room for the 2.5-pixel stroke. For example, a 60x50
    // slider gets a radius of (50 - 6) / 2 = 22.
    const auto radius = (float) (jmin (width, height) - 6) * 0.5f;
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    const PathStrokeType arcStroke (2.5f, PathStrokeType::curved, PathStrokeType::rounded);

    Path track;
    track.addCentredArc (centreX, centreY, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::outline);
    g.strokePath (track, arcStroke);

    // For example, with start -2.5, end 2.5 and position 0.5, the angle is 0. The value arc then
    // runs from the start angle to 0.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    Path valueArc;
    valueArc.addCentredArc (centreX, centreY, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (fill);
    g.strokePath (valueArc, arcStroke);

    const auto knobRadius = radius * 0.65f;
    const Rectangle<float> knob (centreX - knobRadius, centreY - knobRadius, knobRadius * 2.0f, knobRadius * 2.0f);
    g.setColour (Palette::panel);
    g.fillEllipse (knob);
    g.setColour (Palette::outline);
    g.drawEllipse (knob, 1.0f);

    const auto length = knobRadius * 0.7f;
    // addCentredArc measures angles clockwise from 12 o'clock, but cos and sin measure from the x
    // axis, so the pointer subtracts a quarter turn. Angle 0 gives the offset (0, -length), which
    // points straight up because y grows downward.
    const auto pointerAngle = angle - MathConstants<float>::halfPi;
    g.setColour (fill);
    g.drawLine (centreX, centreY, centreX + std::cos (pointerAngle) * length, centreY + std::sin (pointerAngle) * length,
                2.0f);
    g.fillEllipse (centreX - 2.0f, centreY - 2.0f, 4.0f, 4.0f);
}

Label* IndustrialLAF::createSliderTextBox (Slider& slider)
{
    // The text box keeps V4's behaviour and layout, and only its font is replaced.
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (monoFont (10.0f));
    return box;
}
