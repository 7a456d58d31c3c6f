/*
 * Checks the about panel both on its own and inside the editor. The panel centres a fixed 400 by
 * 290 card in its bounds and has the close button as its first child. The tests read that
 * geometry, render the panel to an image and check colours at the rows where the texts, rules and
 * badge fall. The close button's look and feel is drawn separately for each mouse state. Through
 * EditorHarness, menu result 2 opens a panel, and either a press outside the card or a click on
 * close removes it.
 */
#include "editor/AboutPanel.h"
#include "helpers/EditorHarness.h"
#include "helpers/Rendering.h"

#include <gtest/gtest.h>

using namespace juce;
using rendering::near;

namespace
{
// Builds a left-button press at position, with the component as both event and origin, the
// mouse-down position equal to position and a click count of one. That is enough for mouseDown to
// tell where the press fell.
MouseEvent pressAt (Component& component, Point<int> position)
{
    const auto where = position.toFloat();
    const auto now = Time::getCurrentTime();
    return {Desktop::getInstance().getMainMouseSource(),
            where,
            ModifierKeys::leftButtonModifier,
            MouseInputSource::defaultPressure,
            MouseInputSource::defaultOrientation,
            MouseInputSource::defaultRotation,
            MouseInputSource::defaultTiltX,
            MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            where,
            now,
            1,
            false};
}

// The close button is taken to be the panel's first child; the reference dynamic_cast throws
// std::bad_cast if that child is not a TextButton.
TextButton& closeButtonOf (AboutPanel& panel)
{
    return dynamic_cast<TextButton&> (*panel.getChildren().getFirst());
}
} // namespace

TEST (AboutPanel, CardIsCentredWithIntegerDivision)
{
    AboutPanel panel;
    // The card offset is half the leftover space, rounded down. A 700 by 490 panel gives (300/2,
    // 200/2) = (150, 100), and 701 by 491 still gives (150, 100) because 301/2 and 201/2 truncate.
    const std::pair<Rectangle<int>, Rectangle<int>> cases[] = {
        {{0, 0, 700, 490}, {150, 100, 400, 290}},
        {{0, 0, 701, 491}, {150, 100, 400, 290}},
        {{0, 0, 400, 290}, {0, 0, 400, 290}},
    };
    for (const auto& [bounds, card] : cases)
    {
        panel.setBounds (bounds);
        EXPECT_EQ (panel.getCardBounds(), card);
        // The close button is centred across the card at (400 - 88) / 2 = 156 and sits 246 below
        // the card's top.
        EXPECT_EQ (closeButtonOf (panel).getBounds(), Rectangle<int> (card.getX() + 156, card.getY() + 246, 88, 28));
    }
    auto onSelf = false, onChildren = false;
    // The panel takes clicks itself as well as passing them to its children, so presses beside the
    // card reach its mouseDown.
    panel.getInterceptsMouseClicks (onSelf, onChildren);
    EXPECT_TRUE (onSelf);
    EXPECT_TRUE (onChildren);
}

TEST (AboutPanel, PaintsTextsRulesAndBadgeAtTheirRows)
{
    AboutPanel panel;
    // At 700 by 490 the card's corner is (150, 100), so every coordinate below is the card's
    // offset plus 150 or 100.
    panel.setBounds (0, 0, 700, 490);
    const auto image = rendering::render (panel);
    const Colour bright (0xff00ffcc), edge (0xff007755), rule (0xff1a1a1a);

    // Rules at cy + 86 and cy + 156 across the body column.
    for (const auto y : {186, 256})
    {
        // With a tolerance of 0, the rule pixels must be exactly the rule colour at both ends of
        // the column.
        EXPECT_TRUE (near (image.getPixelAt (175, y), rule, 0)) << y;
        EXPECT_TRUE (near (image.getPixelAt (525, y), rule, 0)) << y;
    }

    // The title is centred in the header band, the credit values start at x + 176.
    const auto title =
        rendering::inkBounds (image, {150, 100, 400, 44}, [&] (Colour c) { return near (c, bright, 30); });
    // The header band spans x 150 to 550 and y 100 to 144, so its centre is (350, 122).
    EXPECT_NEAR (title.getCentreX(), 350, 3);
    EXPECT_NEAR (title.getCentreY(), 122, 4);

    for (const auto rowY : {198, 216, 234})
    {
        const auto value =
            rendering::inkBounds (image, {174, rowY, 352, 15}, [&] (Colour c) { return near (c, bright, 60); });
        // The value column starts at 174 + 176 = 350, while the grey label ink must begin near the
        // column's left edge, before 180.
        EXPECT_GE (value.getX(), 350) << rowY;
        const auto label = rendering::inkBounds (image, {174, rowY, 176, 15},
                                                 [] (Colour c) { return near (c, Colour (0xff555555), 20); });
        EXPECT_FALSE (label.isEmpty()) << rowY;
        EXPECT_LT (label.getX(), 180) << rowY;
    }

    // Description line in grey at cy + 60.
    EXPECT_FALSE (
        rendering::inkBounds (image, {174, 160, 352, 18}, [] (Colour c) { return near (c, Colour (0xff888888), 30); })
            .isEmpty());

    // The badge at (cx + 320, cy + 166, 56, 16) with its outline and text.
    // Its 1-pixel outline straddles the badge's edges, so it half covers two pixels.
    const Colour cardFace (0xff0d0d0d), badgeFace (0xff111111);
    const auto outlined = [&] (int x, int y) { return image.getPixelAt (x, y).getGreen() > 0x38; };
    // The badge covers x 470 to 526 and y 266 to 282. Its outline straddles each edge, so rows 265
    // and 266, rows 281 and 282, columns 469 and 470 and columns 525 and 526 are lit. Row 264, row
    // 283 and column 468 stay card face, and row 267 is badge face.
    EXPECT_TRUE (near (image.getPixelAt (500, 264), cardFace, 0));
    EXPECT_TRUE (outlined (500, 265) && outlined (500, 266));
    EXPECT_TRUE (near (image.getPixelAt (500, 267), badgeFace, 0));
    EXPECT_TRUE (outlined (500, 281) && outlined (500, 282));
    EXPECT_TRUE (near (image.getPixelAt (500, 283), cardFace, 0));
    EXPECT_TRUE (near (image.getPixelAt (468, 274), cardFace, 0));
    EXPECT_TRUE (outlined (469, 274) && outlined (470, 274));
    EXPECT_TRUE (outlined (525, 274) && outlined (526, 274));
    const auto badgeText =
        rendering::inkBounds (image, {471, 267, 54, 14}, [&] (Colour c) { return near (c, bright, 60); });
    // The badge text is centred on 470 + 56/2 = 498.
    EXPECT_NEAR (badgeText.getCentreX(), 498, 3);

    // The glow brightens towards the card.
    const auto far = image.getPixelAt (141, 245).getGreen();
    const auto close = image.getPixelAt (148, 245).getGreen();
    // x 148 lies 2 pixels from the card's left edge at 150 and x 141 lies 9 pixels from it, so the
    // nearer pixel must be greener.
    EXPECT_GT (close, far);
}

TEST (AboutPanel, CloseButtonLightsUpUnderTheMouse)
{
    AboutPanel panel;
    panel.setBounds (0, 0, 700, 490);
    auto& button = closeButtonOf (panel);
    auto& laf = button.getLookAndFeel();

    // Hovering lights both the face and the text, and pressing keeps the hover colours.
    for (const auto& [over, down, face, text] :
         {std::tuple (false, false, 0xff111111u, 0xff888888u), std::tuple (true, false, 0xff1a1a1au, 0xff00ffccu),
          std::tuple (true, true, 0xff1a1a1au, 0xff00ffccu)})
    {
        SCOPED_TRACE (String (over ? "over" : "away") + (down ? ", down" : ""));
        const auto background = rendering::render (
            88, 28, [&] (Graphics& g) { laf.drawButtonBackground (g, button, Colours::red, over, down); });
        // The red passed as the background colour must not show: the centre pixel is exactly the
        // state's face colour, and the top row is near the edge colour.
        EXPECT_TRUE (near (background.getPixelAt (44, 14), Colour (face), 0));
        EXPECT_TRUE (near (background.getPixelAt (44, 0), Colour (0xff007755), 40));

        // The well covered pixels of the text show its colour.
        const auto label =
            rendering::render (88, 28, [&] (Graphics& g) { laf.drawButtonText (g, button, over, down); });
        // Only pixels with at least half coverage count. All of them must be the state's text
        // colour within 3, and requiring more than 10 guards against an empty label.
        const auto solid =
            rendering::countPixels (label, {0, 0, 88, 28}, [] (Colour c) { return c.getAlpha() >= 128; });
        const auto solidInColour = rendering::countPixels (
            label, {0, 0, 88, 28}, [&] (Colour c) { return c.getAlpha() >= 128 && near (c, Colour (text), 3); });
        EXPECT_GT (solid, 10);
        EXPECT_EQ (solidInColour, solid);
    }
}

TEST (AboutPanel, WithoutOnCloseClicksDoNothing)
{
    AboutPanel panel;
    panel.setBounds (0, 0, 700, 490);
    EXPECT_NO_THROW (panel.mouseDown (pressAt (panel, {10, 10})));
    // onClick must be set even without onClose, since calling an empty std::function would throw.
    EXPECT_NO_THROW (closeButtonOf (panel).onClick());
}

TEST (AboutPanel, ClicksOutsideTheCardOrOnCloseCloseIt)
{
    EditorHarness harness;
    auto& editor = *harness.editor;

    // Points just outside the card on each side (149, 550, 99, 390) close it, while its corners
    // (150, 100) and (549, 389) and its centre keep it open.
    const std::pair<Point<int>, bool> clicks[] = {
        {{149, 200}, true},  {{550, 200}, true},  {{300, 99}, true},   {{300, 390}, true},
        {{150, 100}, false}, {{549, 389}, false}, {{350, 250}, false},
    };
    for (const auto& [point, closes] : clicks)
    {
        SCOPED_TRACE (point.toString());
        editor.handleMenuResult (2);
        // Exactly one open panel is asserted so that front() below is valid.
        ASSERT_EQ (harness.openAboutPanels(), 1);
        auto* panel = harness.childrenOfType<AboutPanel>().front();
        panel->mouseDown (pressAt (*panel, point));
        EXPECT_EQ (harness.openAboutPanels(), closes ? 0 : 1);
        // The panel is closed after each press so the next point starts with none open, whether or
        // not this press closed it.
        editor.closeAboutPanel();
    }

    editor.handleMenuResult (2);
    closeButtonOf (*harness.childrenOfType<AboutPanel>().front()).onClick();
    EXPECT_EQ (harness.openAboutPanels(), 0);

    // Each opening builds a fresh panel.
    editor.handleMenuResult (2);
    EXPECT_EQ (harness.openAboutPanels(), 1);
}
