/*
 * Renders parts of two look-and-feel classes, IndustrialLAF and LookPreset, into images through
 * the rendering helpers. Each test then checks chosen pixels against Palette colours or literal
 * colours. Knob wraps a rotary slider so a knob test can draw at any slider position, turn
 * positions into angles, and turn angles into track points with polar. The button, text and
 * pixel-count helpers let a test compare one drawn state with another. A few tests check fonts and
 * label geometry directly rather than pixels.
 */
#include "lookandfeel/IndustrialLAF.h"
#include "lookandfeel/LookPreset.h"
#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

#include "helpers/Rendering.h"

#include <gtest/gtest.h>

using namespace juce;
using rendering::near;
using rendering::showsAround;

namespace
{
// Point at distance r from the centre, at an angle clockwise from twelve o'clock.
Point<float> polar (Point<float> centre, float r, float angle)
{
    // Screen y grows downwards, so subtracting the cosine puts angle 0 at the top and pi/2 to the
    // right: with centre (60, 60) and r 57, angle 0 gives (60, 3).
    return { centre.x + r * std::sin (angle), centre.y - r * std::cos (angle) };
}

// Bundles a look-and-feel with a slider that uses it, so every knob test starts from the same
// geometry; centre is (60, 60) in the 120-pixel image.
struct Knob
{
    static constexpr int size = 120;
    // Track radius leaves 3 pixels of margin on each side: (120 - 6) * 0.5 = 57.
    static constexpr float radius = (size - 6) * 0.5f;
    // Knob body radius is 57 * 0.65 = 37.05; tests probe the pointer at half of that, about 18.5
    // pixels from the centre.
    static constexpr float knobRadius = radius * 0.65f;
    const Point<float> centre { size * 0.5f, size * 0.5f };

    IndustrialLAF laf;
    Slider slider { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };

    Knob() { slider.setLookAndFeel (&laf); }
    // The slider is detached before the members are destroyed, so it never refers to a
    // look-and-feel that is being torn down.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    float startAngle() const { return slider.getRotaryParameters().startAngleRadians; }
    float endAngle() const { return slider.getRotaryParameters().endAngleRadians; }
    // Maps a 0..1 slider proportion linearly into the slider's own rotary range, the same range
    // that draw passes to drawRotarySlider.
    float angleAt (float position) const { return startAngle() + position * (endAngle() - startAngle()); }

    Image draw (float position)
    {
        // Draws through the look-and-feel directly rather than painting the slider, so the
        // slider's value is unused and only position decides the arc and the pointer.
        return rendering::render (size, size,
                                  [&] (Graphics& g)
                                  { laf.drawRotarySlider (g, 0, 0, size, size, position, startAngle(), endAngle(), slider); });
    }
};

Image buttonBackground (LookAndFeel& laf, Button& button, bool highlighted, bool down)
{
    // Red is passed as the requested background, so a body drawn in that colour would fail every
    // palette check in the button tests.
    return rendering::render (button.getWidth(), button.getHeight(),
                              [&] (Graphics& g)
                              { laf.drawButtonBackground (g, button, Colours::red, highlighted, down); });
}

Image buttonText (LookAndFeel& laf, TextButton& button, bool highlighted, bool down)
{
    return rendering::render (button.getWidth(), button.getHeight(),
                              [&] (Graphics& g) { laf.drawButtonText (g, button, highlighted, down); });
}

int pixelsNear (const Image& image, Colour colour)
{
    // Only pixels more than half opaque count, so anti-aliased fringes of text or shapes don't
    // inflate the tally; 6 is the tolerance handed to near.
    return rendering::countPixels (image, image.getBounds(),
                                   [colour] (Colour c) { return c.getAlpha() > 128 && near (c, colour, 6); });
}

bool sameImage (const Image& a, const Image& b)
{
    // Compares over a's dimensions, so b must be at least as large; on renders of equal size this
    // is an exact pixel-for-pixel check.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (MonoFont, IsTheDefaultMonospacedTypefaceAtTheGivenHeightAndStyle)
{
    // monoFont takes a height and an optional style; the default style must not be bold.
    const auto plain = monoFont (9.0f);
    const auto bold = monoFont (12.0f, Font::bold);
    EXPECT_EQ (plain.getTypefaceName(), Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (plain.getHeight(), 9.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());
}

TEST (IndustrialLAF, KnobAtMinimumShowsOnlyTheGreyTrackAndPointsAtTheStart)
{
    Knob knob;
    // At position 0 the value arc has zero length, so the whole track, sampled at its start,
    // middle and end, must stay the outline grey.
    const auto image = knob.draw (0.0f);

    for (const auto position : { 0.0f, 0.5f, 1.0f })
    {
        const auto onTrack = polar (knob.centre, Knob::radius, knob.angleAt (position));
        EXPECT_TRUE (showsAround (image, onTrack, Palette::outline, { Palette::accent })) << position;
        EXPECT_FALSE (showsAround (image, onTrack, Palette::accent, { Palette::outline })) << position;
    }

    // The pointer is sampled halfway out along the start angle; the point half a turn away must
    // not carry the accent, which tells a pointer apart from a full ring.
    const auto pointer = polar (knob.centre, Knob::knobRadius * 0.5f, knob.startAngle());
    const auto opposite = polar (knob.centre, Knob::knobRadius * 0.5f, knob.startAngle() + MathConstants<float>::pi);
    EXPECT_TRUE (showsAround (image, pointer, Palette::accent, { Palette::panel }));
    EXPECT_FALSE (showsAround (image, opposite, Palette::accent, { Palette::panel }));
    // (60, 60) is the exact centre of the 120-pixel image.
    EXPECT_TRUE (near (image.getPixelAt (60, 60), Palette::accent)); // centre dot
}

TEST (IndustrialLAF, KnobValueArcAndPointerFollowThePosition)
{
    Knob knob;

    {
        const auto image = knob.draw (0.5f);
        // Half way the pointer stands straight up and the arc covers the first half of the track.
        EXPECT_TRUE (near (image.getPixelAt (60, 60 - (int) (Knob::knobRadius * 0.5f)), Palette::accent));
        EXPECT_TRUE (near (image.getPixelAt (60, 60 + (int) (Knob::knobRadius * 0.5f)), Palette::panel));
        // A quarter of the way along the track lies inside the drawn arc, while three quarters
        // lies past its end.
        EXPECT_TRUE (showsAround (image, polar (knob.centre, Knob::radius, knob.angleAt (0.25f)), Palette::accent,
                                  { Palette::outline }));
        EXPECT_FALSE (showsAround (image, polar (knob.centre, Knob::radius, knob.angleAt (0.75f)), Palette::accent,
                                   { Palette::outline }));
        // Body between the pointer and the rim, beside the pointer.
        EXPECT_TRUE (near (image.getPixelAt (60 + (int) (Knob::knobRadius * 0.6f), 60), Palette::panel));
        // Nothing is drawn between the body and the track.
        EXPECT_EQ (image.getPixelAt (60 + (int) ((Knob::knobRadius + Knob::radius) * 0.5f), 60).getAlpha(), 0);
    }
    {
        // At full value the arc must cover the track from start to end, and the pointer must sit
        // on the end angle.
        const auto image = knob.draw (1.0f);
        for (const auto position : { 0.0f, 0.5f, 1.0f })
            EXPECT_TRUE (showsAround (image, polar (knob.centre, Knob::radius, knob.angleAt (position)), Palette::accent,
                                      { Palette::outline }))
                << position;
        EXPECT_TRUE (showsAround (image, polar (knob.centre, Knob::knobRadius * 0.5f, knob.endAngle()), Palette::accent,
                                  { Palette::panel }));
    }
}

TEST (IndustrialLAF, KnobWithItsOwnFillColourDrawsArcAndPointerInIt)
{
    Knob cyan, orange;
    // Both colour ids are set because the arc follows the fill colour and the pointer follows the
    // thumb colour.
    orange.slider.setColour (Slider::rotarySliderFillColourId, Palette::warm);
    orange.slider.setColour (Slider::thumbColourId, Palette::warm);

    // Same pixel as the half-way pointer probe, (60, 42); the arc probe is a quarter of the way
    // along the track.
    const auto pointer = Point<int> (60, 60 - (int) (Knob::knobRadius * 0.5f));
    const auto arc = polar (cyan.centre, Knob::radius, cyan.angleAt (0.25f));

    const auto cyanImage = cyan.draw (0.5f);
    const auto orangeImage = orange.draw (0.5f);
    EXPECT_TRUE (near (cyanImage.getPixelAt (pointer.x, pointer.y), Palette::accent));
    EXPECT_TRUE (near (orangeImage.getPixelAt (pointer.x, pointer.y), Palette::warm));
    EXPECT_TRUE (showsAround (orangeImage, arc, Palette::warm, { Palette::accent, Palette::outline }));
    EXPECT_FALSE (showsAround (orangeImage, arc, Palette::accent, { Palette::warm, Palette::outline }));
    // The track stays grey whatever the slider's own outline colour.
    orange.slider.setColour (Slider::rotarySliderOutlineColourId, Colours::red);
    // Drawn at position 0 so the quarter-point shows bare track and nothing else.
    EXPECT_TRUE (showsAround (orange.draw (0.0f), arc, Palette::outline, { Colours::red }));
}

TEST (IndustrialLAF, ButtonBodyAndOutlineFollowToggleStateAndHover)
{
    IndustrialLAF laf;
    TextButton button ("FREEZE");
    // A 68 x 24 size puts the body probe at the centre (34, 12) and the edge probes on the top row
    // and the left column.
    button.setSize (68, 24);
    button.setClickingTogglesState (true);

    struct Case
    {
        bool on, highlighted, down;
        Colour body, edge;
    };
    // Each case gives toggle state, hover and press with the expected body and outline; the
    // hovered bodies are computed colours, hence the tolerance of 1 in the body check.
    const Case cases[] = {
        { false, false, false, Palette::panel, Palette::outline },
        { false, true, false, Colour (0xff373737), Palette::outline }, // 15 % brighter
        { true, false, false, Palette::buttonOn, Palette::accent },
        { true, true, false, Colour (0xff21886b), Palette::accent },
        { true, false, true, Palette::buttonOn, Palette::accent }, // pressing has no look of its own
    };

    for (const auto& c : cases)
    {
        // dontSendNotification changes the state without firing listeners, so only the drawing
        // sees the change.
        button.setToggleState (c.on, dontSendNotification);
        const auto image = buttonBackground (laf, button, c.highlighted, c.down);
        const auto message = testing::Message() << "on " << c.on << " highlighted " << c.highlighted << " down " << c.down;
        EXPECT_TRUE (near (image.getPixelAt (34, 12), c.body, 1)) << message;
        EXPECT_TRUE (near (image.getPixelAt (34, 0), c.edge)) << message; // half the outline, nothing under it
        EXPECT_TRUE (near (image.getPixelAt (0, 12), c.edge)) << message;
    }
}

TEST (IndustrialLAF, ButtonTextIsCyanWhenOnAndGreyOtherwise)
{
    IndustrialLAF laf;
    TextButton toggle ("SYNC"), push ("TAP");
    // A 58 x 24 size gives an expected ink centre of (29, 12) for the centring check at the end.
    toggle.setSize (58, 24);
    push.setSize (44, 24);
    toggle.setClickingTogglesState (true);
    toggle.setToggleState (true, dontSendNotification);

    const auto onText = buttonText (laf, toggle, false, false);
    EXPECT_GT (pixelsNear (onText, Palette::accent), 10);
    EXPECT_EQ (pixelsNear (onText, Palette::textDim), 0);
    // Highlighted and pressed together must give exactly the same pixels as the plain on state.
    EXPECT_TRUE (sameImage (onText, buttonText (laf, toggle, true, true)));

    toggle.setToggleState (false, dontSendNotification);
    const auto offText = buttonText (laf, toggle, false, false);
    EXPECT_GT (pixelsNear (offText, Palette::textDim), 10);
    EXPECT_EQ (pixelsNear (offText, Palette::accent), 0);

    // A push button is never on: panel body, grey outline and grey text, hovered or not.
    const auto pushText = buttonText (laf, push, true, true);
    EXPECT_GT (pixelsNear (pushText, Palette::textDim), 5);
    EXPECT_EQ (pixelsNear (pushText, Palette::accent), 0);
    // (22, 12) is the middle of the 44 x 24 push button; even pressed, it still shows the plain
    // panel body.
    EXPECT_TRUE (near (buttonBackground (laf, push, false, true).getPixelAt (22, 12), Palette::panel, 1));

    // The text is centred in the whole button.
    const auto ink = rendering::inkBounds (offText, offText.getBounds(), rendering::visible);
    // Ink is measured on the off image, and a centre within 2 pixels of (29, 12) passes.
    EXPECT_NEAR (ink.getCentreX(), 29, 2);
    EXPECT_NEAR (ink.getCentreY(), 12, 2);
}

TEST (IndustrialLAF, ComboBoxArrowStaysFourteenPixelsFromTheRightEdge)
{
    IndustrialLAF laf;
    ComboBox box;

    // Two widths show that the arrow is anchored to the right edge rather than scaled: for 72 it
    // covers x 58..66, for 200 it covers x 186..194.
    for (const auto width : { 72, 200 })
    {
        box.setSize (width, 24);
        const auto image = rendering::render (width, 24,
                                              [&] (Graphics& g)
                                              { laf.drawComboBox (g, width, 24, false, 0, 0, width, 24, box); });
        // The arrow spans x = width - 14 .. width - 6 and y = 9 .. 15, pointing down.
        EXPECT_TRUE (near (image.getPixelAt (width - 10, 10), Palette::accent)) << width;
        EXPECT_TRUE (near (image.getPixelAt (width - 13, 10), Palette::accent)) << width;
        EXPECT_TRUE (near (image.getPixelAt (width - 10, 13), Palette::accent)) << width;
        // The lower left of the arrow box is background because the downward triangle narrows as
        // it descends.
        EXPECT_TRUE (near (image.getPixelAt (width - 13, 13), Palette::panel)) << width;
        EXPECT_TRUE (near (image.getPixelAt (width - 16, 10), Palette::panel)) << width;
        EXPECT_TRUE (near (image.getPixelAt (width - 4, 10), Palette::panel)) << width;
        EXPECT_TRUE (near (image.getPixelAt (width - 10, 17), Palette::panel)) << width;
        // The middle of the box must be plain panel, so nothing else is drawn there.
        EXPECT_TRUE (near (image.getPixelAt (width / 2, 12), Palette::panel)) << width;
    }
}

TEST (IndustrialLAF, LabelsDrawNoBackgroundAndFallBackToTheSmallMonoFont)
{
    IndustrialLAF laf;
    Label label ({}, "GAIN");
    label.setLookAndFeel (&laf); // the caption's colour comes from the look-and-feel, as under the editor
    label.setSize (60, 24);
    label.setJustificationType (Justification::centred);
    // The red background and outline are set only so that drawing either would show up in the red
    // pixel count.
    label.setColour (Label::backgroundColourId, Colours::red);
    label.setColour (Label::outlineColourId, Colours::red);

    const auto draw = [&]
    { return rendering::render (60, 24, [&] (Graphics& g) { laf.drawLabel (g, label); }); };

    // A 1-point font must be replaced by the small mono face, so the ink height lands between 5
    // and 9 pixels.
    label.setFont (FontOptions (1.0f));
    const auto fallback = draw();
    const auto fallbackInk = rendering::inkBounds (fallback, fallback.getBounds(), rendering::visible);
    EXPECT_GE (fallbackInk.getHeight(), 5); // a 9-point face, not a 1-point one
    EXPECT_LE (fallbackInk.getHeight(), 9);
    EXPECT_EQ (pixelsNear (fallback, Colours::red), 0);
    EXPECT_GT (pixelsNear (fallback, Palette::textDim), 5);

    // A readable font and text colour of the label's own are kept: ink taller than 10 pixels and
    // warm pixels present.
    label.setFont (FontOptions (18.0f));
    label.setColour (Label::textColourId, Palette::warm);
    const auto own = draw();
    EXPECT_GT (rendering::inkBounds (own, own.getBounds(), rendering::visible).getHeight(), 10);
    EXPECT_GT (pixelsNear (own, Palette::warm), 5);

    // Left-aligned text starts 2 pixels in.
    label.setJustificationType (Justification::centredLeft);
    const auto left = draw();
    // The ink's left edge is checked at x 3 within 1 pixel.
    EXPECT_NEAR (rendering::inkBounds (left, left.getBounds(), rendering::visible).getX(), 3, 1);
    // Detached before the label is destroyed, so it doesn't keep referring to laf.
    label.setLookAndFeel (nullptr);
}

TEST (IndustrialLAF, SliderTextBoxUsesTheMonoFont)
{
    IndustrialLAF laf;
    Slider slider;
    // createSliderTextBox hands ownership to the caller, so the label is held in a unique_ptr.
    const std::unique_ptr<Label> box (laf.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 10.0f);
    EXPECT_EQ (box->getFont().getTypefaceName(), Font::getDefaultMonospacedFontName());
}

TEST (LookPreset, ButtonFacePressedBeatsHighlighted)
{
    LookPreset laf;
    TextButton button ("SAV");
    button.setSize (28, 22);
    button.setClickingTogglesState (true);
    button.setToggleState (true, dontSendNotification); // ignored

    struct Case
    {
        bool highlighted, down;
        Colour face;
    };
    // Pressed wins over hover: both down cases expect one and the same face colour.
    const Case cases[] = {
        { false, false, Colour (0xff0a0e0e) },
        { true, false, Colour (0xff112222) },
        { false, true, Colour (0xff0d2420) },
        { true, true, Colour (0xff0d2420) },
    };

    for (const auto& c : cases)
    {
        const auto image = buttonBackground (laf, button, c.highlighted, c.down);
        // (14, 11) is the centre of the 28 x 22 button, and (14.5, 0.5) is the middle of its top
        // pixel row, where the outline lies.
        EXPECT_TRUE (near (image.getPixelAt (14, 11), c.face, 1)) << c.highlighted << c.down;
        EXPECT_TRUE (showsAround (image, { 14.5f, 0.5f }, Colour (0xff004433), { c.face })) << c.highlighted << c.down;
    }
}

TEST (LookPreset, ButtonTextBrightensUnderTheMouseAndNeedsFourPixels)
{
    LookPreset laf;
    TextButton button ("OVR");
    button.setSize (28, 22);

    const auto normal = buttonText (laf, button, false, false);
    const auto hovered = buttonText (laf, button, true, false);
    // brightest is read with 0 as its last argument on both renders: normal text stays under 10
    // and hovered text goes above 0x70.
    EXPECT_LT (rendering::brightest (normal, normal.getBounds(), 0), 10);      // 0xff00ffcc
    EXPECT_GT (rendering::brightest (hovered, hovered.getBounds(), 0), 0x70);  // 0xff88ffee

    // At 3 pixels wide no text is drawn at all.
    button.setSize (3, 22);
    const auto narrow = buttonText (laf, button, false, false);
    EXPECT_EQ (rendering::countPixels (narrow, narrow.getBounds(), rendering::visible), 0);
}

TEST (LookPreset, ComboBoxTextSitsClearOfTheArrow)
{
    LookPreset laf;
    ComboBox box;
    box.setSize (150, 24);
    Label label;
    // positionComboBoxText sets bounds, font and colours on the label directly, without drawing
    // anything.
    laf.positionComboBoxText (box, label);

    // For a 150 x 24 box the label runs from x 5 to 135, leaving 15 pixels at the right for the
    // arrow and 1 pixel above and below.
    EXPECT_EQ (label.getBounds(), Rectangle<int> (5, 1, 130, 22));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.0f);
    EXPECT_EQ (label.findColour (Label::textColourId), Colour (0xff00ffcc));
    EXPECT_EQ (label.findColour (Label::backgroundColourId), Colours::transparentBlack);
    EXPECT_EQ (laf.getComboBoxFont (box), laf.getPopupMenuFont());

    // The button area is passed with zero size, yet the arrow is still expected near the right
    // edge.
    const auto image = rendering::render (150, 24, [&] (Graphics& g) { laf.drawComboBox (g, 150, 24, true, 0, 0, 0, 0, box); });
    const auto face = Colour (0xff0a0e0e);
    // The arrow pixel is the face with the accent laid over it at partial alpha; x 132, between
    // text and arrow, stays plain face.
    EXPECT_TRUE (near (image.getPixelAt (140, 11), face.overlaidWith (Colour (0xff00ffcc).withAlpha ((uint8) 0xb2))));
    EXPECT_TRUE (near (image.getPixelAt (132, 11), face, 1));
    EXPECT_TRUE (near (image.getPixelAt (60, 12), face, 1));
}

TEST (LookPreset, PopupItemsShowTheTickAndBrightTextOnlyWhenTicked)
{
    LookPreset laf;
    const Rectangle<int> area (0, 0, 200, 24);
    // isActive and hasSubMenu are passed as true for every item; only ticked, highlighted and
    // separator vary.
    const auto item = [&] (bool ticked, bool highlighted, bool separator, const String& text)
    {
        return rendering::render (200, 24,
                                  [&] (Graphics& g)
                                  {
                                      laf.drawPopupMenuItem (g, area, separator, true, highlighted, ticked, true, text,
                                                             {}, nullptr, nullptr);
                                  });
    };
    // The tick column is the first 20 pixels, and the text area runs from x 20 to 196.
    const Rectangle<int> tickArea (0, 0, 20, 24), textArea (20, 0, 176, 24);

    const auto ticked = item (true, false, false, "Factory");
    const auto plain = item (false, false, false, "Factory");
    EXPECT_GT (rendering::countPixels (ticked, tickArea, [] (Colour c) { return c.getAlpha() > 128 && near (c, Colour (0xff00ffcc)); }), 4);
    EXPECT_EQ (rendering::countPixels (plain, tickArea, rendering::visible), 0);
    EXPECT_GT (rendering::brightest (ticked, textArea, 0), 0x70); // 0xff88ffee
    EXPECT_LT (rendering::brightest (plain, textArea, 0), 10);    // 0xff00ffcc
    EXPECT_GT (rendering::countPixels (plain, textArea, rendering::visible), 10);
    // No sub-menu arrow at the right end.
    EXPECT_EQ (rendering::countPixels (plain, { 150, 0, 50, 24 }, rendering::visible), 0);

    const auto highlighted = item (false, true, false, "Factory");
    // The highlight reaches out to the item's right end, so (190, 2) carries the highlight colour.
    EXPECT_TRUE (near (highlighted.getPixelAt (190, 2), Colour (0xff0d2420), 1));

    const auto separator = item (false, false, true, {});
    // A separator item draws nothing at all.
    EXPECT_EQ (rendering::countPixels (separator, separator.getBounds(), rendering::visible), 0);
}

TEST (LookPreset, PopupBackgroundIsTheBarColourWithAThinOutline)
{
    LookPreset laf;
    const auto image = rendering::render (100, 60, [&] (Graphics& g) { laf.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_EQ (image.getPixelAt (50, 30), Colour (0xff0a0e0e));
    // The outline is exactly one pixel wide: row 0 and column 99 are outline, and row 1 is already
    // fill, compared with exact equality.
    EXPECT_EQ (image.getPixelAt (50, 0), Colour (0xff004433));
    EXPECT_EQ (image.getPixelAt (99, 30), Colour (0xff004433));
    EXPECT_EQ (image.getPixelAt (50, 1), Colour (0xff0a0e0e));
}
