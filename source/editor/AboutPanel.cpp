/*
 * Draws the product card overlay and closes it on request. The constructor routes the one button
 * to requestClose and styles it with the nested look-and-feel, which draws the button's rounded
 * face and its text. paint draws the dimmed backdrop, glow, card, header, title, description,
 * credits and version badge from top to bottom, all placed from getCardBounds. resized puts the
 * button at a fixed offset on that same card. Both mouseDown and the button go through
 * requestClose, which calls a copy of onClose.
 */
#include "editor/AboutPanel.h"

#include "editor/MakerInfo.h"
#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

using namespace juce;

namespace
{
// Partly transparent black, so the editor stays visible behind the card, only dimmed.
const Colour backdrop{0xc7000000};
const Colour glow = Palette::accent;
const Colour cardFace{0xff0d0d0d};
const Colour edge = Palette::buttonOn;
const Colour headerFace{0xff111111};
const Colour bright = Palette::accent;
const Colour description = Palette::textDim;
const Colour rule{0xff1a1a1a};
const Colour creditLabel{0xff555555};
const Colour buttonFace{0xff111111};
const Colour buttonFaceHover{0xff1a1a1a};
const Colour buttonText = Palette::textDim;
} // namespace

AboutPanel::AboutPanel()
{
    // A click on the button is handled by the button and never reaches mouseDown, so the button
    // needs its own path to requestClose.
    closeButton.onClick = [this] { requestClose(); };
    closeButton.setLookAndFeel (&laf);
    addAndMakeVisible (closeButton);
    // Nothing under the overlay can be clicked while it is open.
    setInterceptsMouseClicks (true, true);
}

AboutPanel::~AboutPanel()
{
    // Detaches the button from laf, so nothing keeps pointing at the look-and-feel while the
    // members are destroyed.
    closeButton.setLookAndFeel (nullptr);
}

Rectangle<int> AboutPanel::getCardBounds() const noexcept
{
    // Example: inside the 700 x 490 layout the card sits at (150, 100). An odd amount of spare
    // width rounds the left edge down.
    return {(getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2, cardWidth, cardHeight};
}

void AboutPanel::requestClose() const
{
    // onClose usually destroys this panel and with it the stored function: call a copy.
    if (auto callback = onClose)
        callback();
}

void AboutPanel::mouseDown (const MouseEvent& event)
{
    if (!getCardBounds().contains (event.getPosition()))
        requestClose();
}

void AboutPanel::resized()
{
    const auto card = getCardBounds();
    // 156 + 88 / 2 = 200, which centres the button across the 400-pixel card. Its bottom, at 274,
    // leaves 16 pixels above the card's lower edge.
    closeButton.setBounds (card.getX() + 156, card.getY() + 246, 88, 28);
}

void AboutPanel::paint (Graphics& g)
{
    const auto card = getCardBounds();
    const auto cx = (float)card.getX();
    const auto cy = (float)card.getY();

    g.fillAll (backdrop);

    // Overlapping layers, so the glow is strongest next to the card.
    for (int k = 0; k < 10; ++k)
    {
        g.setColour (glow.withAlpha ((float)(10 - k) * 0.012f));
        // Layer k is inset by k pixels, from 10 pixels outside the card at alpha 0.12 to 1 pixel
        // outside at alpha 0.012. The pixels nearest the card therefore lie under all ten layers.
        g.fillRoundedRectangle (cx - 10.0f + (float)k, cy - 10.0f + (float)k, 420.0f - 2.0f * (float)k,
                                310.0f - 2.0f * (float)k, 8.0f);
    }

    g.setColour (cardFace);
    g.fillRoundedRectangle (cx, cy, 400.0f, 290.0f, 6.0f);
    g.setColour (edge);
    // The stroke is offset by half a pixel and made one pixel smaller, so the 1-pixel line lands
    // on whole pixels inside the 400 x 290 fill.
    g.drawRoundedRectangle (cx + 0.5f, cy + 0.5f, 399.0f, 289.0f, 6.0f, 1.0f);

    // Header band: the top corners follow the card's rounding, the bottom ones are square.
    Path header;
    header.startNewSubPath (cx, cy + 6.0f);
    // Control points 2.7 in from the corner approximate a quarter circle of radius 6, which
    // matches the rounding of the card's fill.
    header.cubicTo (cx, cy + 2.7f, cx + 2.7f, cy, cx + 6.0f, cy);
    header.lineTo (cx + 394.0f, cy);
    header.cubicTo (cx + 397.3f, cy, cx + 400.0f, cy + 2.7f, cx + 400.0f, cy + 6.0f);
    header.lineTo (cx + 400.0f, cy + 44.0f);
    header.lineTo (cx, cy + 44.0f);
    header.closeSubPath();
    g.setColour (headerFace);
    g.fillPath (header);

    g.setColour (edge);
    g.fillRect (cx, cy + 44.0f, 400.0f, 1.0f);

    const auto left = card.getX();
    const auto top = card.getY();
    g.setFont (monoFont (16.0f, Font::bold));
    g.setColour (bright.withAlpha (0.06f));
    // Two faint copies, 2 pixels to either side, with the full colour drawn on top, give the title
    // a soft halo.
    g.drawText ("BRAMMOLT", left - 2, top, 400, 44, Justification::centred, true);
    g.drawText ("BRAMMOLT", left + 2, top, 400, 44, Justification::centred, true);
    g.setColour (bright);
    g.drawText ("BRAMMOLT", left, top, 400, 44, Justification::centred, true);

    const auto x = left + 24;
    // From here y runs down the card, measured from its top: description at 60, rule at 86,
    // credits from 98 to 152, second rule at 156, badge at 166.
    auto y = top + 60;

    g.setFont (monoFont (11.0f));
    g.setColour (description);
    g.drawFittedText (MakerInfo::description, x, y, 352, 18, Justification::centredLeft, 1);

    y += 26;
    g.setColour (rule);
    g.fillRect (x, y, 352, 1);
    y += 12;

    const std::pair<const char*, const char*> credits[] = {
        {"Design e DSP", MakerInfo::designer},
        {"Company", MakerInfo::company},
        {"Website", MakerInfo::webHost},
    };
    g.setFont (monoFont (10.0f));
    for (const auto& [label, value] : credits)
    {
        g.setColour (creditLabel);
        g.drawText (label, x, y, 176, 15, Justification::centredLeft, true);
        g.setColour (bright);
        g.drawText (value, x + 176, y, 176, 15, Justification::centredLeft, true);
        y += 18;
    }

    y += 4;
    g.setColour (rule);
    g.fillRect (x, y, 352, 1);
    y += 10;

    // The badge's right edge, at 320 + 56 = 376, lines up with the end of the 352-pixel rules that
    // start at 24.
    const Rectangle<float> badge ((float)(left + 320), (float)y, 56.0f, 16.0f);
    g.setColour (headerFace);
    g.fillRoundedRectangle (badge, 2.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (badge, 2.0f, 1.0f);
    g.setFont (monoFont (9.0f));
    g.setColour (bright);
    g.drawText (MakerInfo::versionText, badge, Justification::centred, true);
}

void AboutPanel::AboutLAF::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool)
{
    // The half-pixel inset puts the 1-pixel outline on whole pixels. jmax keeps the size from
    // going negative on a button less than one pixel wide.
    const Rectangle<float> area (0.5f, 0.5f, (float)jmax (button.getWidth() - 1, 0),
                                 (float)jmax (button.getHeight() - 1, 0));
    g.setColour (shouldDrawButtonAsHighlighted ? buttonFaceHover : buttonFace);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void AboutPanel::AboutLAF::drawButtonText (Graphics& g, TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    g.setFont (monoFont (11.0f));
    g.setColour (shouldDrawButtonAsHighlighted ? bright : buttonText);
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), Justification::centred, 1);
}
