#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's look: dark grey faces, thin grey outlines, one cyan accent and monospaced
// text. Whatever is not overridden here (popup menus, text editors, scroll bars) is drawn
// by LookAndFeel_V4 with the colours set in the constructor.
class IndustrialLAF : public juce::LookAndFeel_V4
{
public:
    IndustrialLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};
