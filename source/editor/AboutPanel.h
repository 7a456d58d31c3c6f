#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Overlay that darkens the whole window and shows the product card. A click on "CLOSE" or
// outside the card calls onClose, which may destroy the panel: nothing of the panel is used
// after that call.
class AboutPanel : public juce::Component
{
public:
    static constexpr int cardWidth = 400;
    static constexpr int cardHeight = 290;

    AboutPanel();
    ~AboutPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The card's area in the panel's coordinates, centred with integer division.
    juce::Rectangle<int> getCardBounds() const noexcept;

    std::function<void()> onClose;

private:
    struct AboutLAF : public juce::LookAndFeel_V4
    {
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    };

    void requestClose() const;

    AboutLAF laf;
    juce::TextButton closeButton{"CLOSE"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
