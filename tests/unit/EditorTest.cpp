/*
 * Tests of the editor's drawing and behaviour at its 700 x 490 size, each built on an
 * EditorHarness that owns a processor and an open editor. Pictures come either from the layout
 * alone (paintOnly) or from the whole window with its children (harness.snapshot). They are
 * checked pixel by pixel against the panel table and palette colours. Tests that depend on values
 * the editor refreshes periodically call timerCallback before taking a picture. The others drive
 * controls, keys, menu results and the waveform feed through the harness and read the effect back
 * from the processor or the components.
 */
#include "helpers/EditorHarness.h"
#include "helpers/Rendering.h"
#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

#include <gtest/gtest.h>

using namespace juce;
using rendering::near;

namespace
{
// Expected place and colours of one section panel in layout pixels; accentLineY is the row of the
// faint line under its title, which the title text must stay above and the captions below.
struct Panel
{
    const char* title;
    Rectangle<int> bounds;
    Colour fill, border, accent;
    int accentLineY;
};

// Rows span y 178..294 and 296..386, leaving a one-pixel gap at y 294 for the separator. Along x,
// INPUT ends at 182, CHOPPER spans 183..496 and OUTPUT starts at 498, so the gaps are one pixel
// and then two.
const Panel panels[] = {
    {"INPUT", {0, 178, 182, 116}, Colour (0xff0f0d08), Colour (0xff2a2000), Colour (0xffdd9933), 195},
    {"CHOPPER", {183, 178, 313, 116}, Colour (0xff080e0d), Colour (0xff102020), Colour (0xff00ccbb), 195},
    {"OUTPUT", {498, 178, 202, 116}, Colour (0xff090e09), Colour (0xff102010), Colour (0xff44cc22), 195},
    {"DECIMATOR + MODULATION", {0, 296, 434, 90}, Colour (0xff0d0a10), Colour (0xff1a1028), Colour (0xffaa55dd), 311},
    {"STUTTER SYNC", {436, 296, 264, 90}, Colour (0xff090c10), Colour (0xff101828), Colour (0xff4499ee), 311},
};

// Linear search by exact title; an unknown title throws, so a mistyped name in a test's table
// fails the test instead of yielding a reference to nothing.
const Panel& panelNamed (const String& title)
{
    for (const auto& panel : panels)
        if (title == panel.title)
            return panel;
    throw std::logic_error ("no such panel");
}

// What the layout draws behind the controls (panels, captions, readouts), without them.
Image paintOnly (BrammoltEditor& editor)
{
    // Relies on the layout being the editor's first child; a component inserted before it would
    // silently change what every paintOnly test looks at.
    return rendering::render (*editor.getChildComponent (0));
}

// Text drawn the way the editor draws its right-aligned readouts, to compare pixel by pixel.
Image textPicture (const String& text, float height, Colour colour, Rectangle<int> area, Justification justification)
{
    // The picture has the area's size with its origin at 0,0, so pixel (x, y) of it matches
    // (area.x + x, area.y + y) in the editor's picture; pixels the text does not touch stay fully
    // transparent, which sameRegion relies on.
    return rendering::render (area.getWidth(), area.getHeight(),
                              [&] (Graphics& g)
                              {
                                  g.setFont (monoFont (height));
                                  g.setColour (colour);
                                  g.drawText (text, 0, 0, area.getWidth(), area.getHeight(), justification, true);
                              });
}

// Each expected pixel is composited over the title bar colour before comparing. Untouched pixels
// must match exactly, and inked ones within 2 to absorb blending rounding. It stops at the first
// mismatch and assumes part is at least the area's size.
bool sameRegion (const Image& whole, Rectangle<int> area, const Image& part)
{
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto expected = part.getPixelAt (x, y);
            const auto actual = whole.getPixelAt (area.getX() + x, area.getY() + y);
            // Where the text left the background alone, the title bar shows through.
            if (expected.getAlpha() == 0 ? !near (actual, Palette::titleBar, 0)
                                         : !near (actual, Palette::titleBar.overlaidWith (expected), 2))
                return false;
        }
    return true;
}

// The default tolerance of 12 counts shaded and antialiased pixels of a colour, not just exact
// ones.
int pixelsNear (const Image& image, Rectangle<int> area, Colour colour, int tolerance = 12)
{
    return rendering::countPixels (image, area, [&] (Colour c) { return near (c, colour, tolerance); });
}

class EditorTest : public testing::Test
{
protected:
    EditorHarness harness;
    // Bound from harness at construction, so harness must stay declared above it: members are
    // initialised in declaration order.
    BrammoltEditor& editor = *harness.editor;
};
} // namespace

TEST_F (EditorTest, PaintDrawsBarsSeparatorsAndFooter)
{
    // Lets the periodic refresh run once so the readouts hold their values before the picture is
    // taken.
    editor.timerCallback();
    const auto image = paintOnly (editor);

    EXPECT_EQ (image.getWidth(), 700);
    EXPECT_EQ (image.getHeight(), 490);
    // The title bar covers rows 0..25, and the preset bar rows 26..55; row 55 is its last row,
    // right above the separator at 56.
    EXPECT_TRUE (near (image.getPixelAt (400, 5), Palette::titleBar, 0));
    EXPECT_TRUE (near (image.getPixelAt (400, 30), Palette::presetBar, 0));
    EXPECT_TRUE (near (image.getPixelAt (400, 55), Palette::presetBar, 0));
    EXPECT_TRUE (near (image.getPixelAt (400, 100), Palette::background, 0));

    // Each separator row is sampled at both ends, at x 2 and 697, so a line that stops short of
    // either side fails.
    for (const auto y : {56, 177, 294, 386, 424, 476})
    {
        SCOPED_TRACE (y);
        EXPECT_TRUE (near (image.getPixelAt (2, y), Palette::panel, 0));
        EXPECT_TRUE (near (image.getPixelAt (697, y), Palette::panel, 0));
    }
    // The row right under the 424 separator is background again, so that separator is exactly one
    // pixel thick.
    EXPECT_TRUE (near (image.getPixelAt (2, 425), Palette::background, 0));

    // Title: cyan text at the left of the title bar, nowhere past its box.
    const auto title =
        rendering::inkBounds (image, {0, 0, 700, 26}, [] (Colour c) { return near (c, Palette::accent, 60); });
    EXPECT_GE (title.getX(), 10);
    EXPECT_LE (title.getRight(), 310);
    EXPECT_GT (title.getWidth(), 60); // "BRAMMOLT  v1.0"

    // "BPM" above the tempo readout, and the footer at the bottom right.
    const auto caption =
        rendering::inkBounds (image, {560, 300, 120, 36}, [] (Colour c) { return near (c, Colour (0xff883838), 40); });
    EXPECT_FALSE (caption.isEmpty());
    // The caption must lie wholly in a 44 x 10 box centred over the tempo readout, not merely
    // start in the search area.
    EXPECT_TRUE (Rectangle<int> (610, 316, 44, 10).contains (caption)) << caption.toString();

    const auto footer =
        rendering::inkBounds (image, {0, 477, 700, 13}, [] (Colour c) { return !near (c, Palette::background, 2); });
    EXPECT_GT (footer.getWidth(), 100);
    EXPECT_LE (footer.getRight(), 680);
    EXPECT_GE (footer.getRight(), 672);
}

TEST_F (EditorTest, PaintDrawsTheFiveSectionPanels)
{
    // No timer tick is needed here, since the panels do not depend on refreshed values.
    const auto image = paintOnly (editor);

    for (const auto& panel : panels)
    {
        SCOPED_TRACE (panel.title);
        const auto b = panel.bounds;

        // The fill is sampled 6 pixels in from the bottom-right corner. The borders are sampled on
        // all four sides, with getRight() - 1 and getBottom() - 1 being the last pixels inside the
        // bounds.
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 6, b.getBottom() - 6), panel.fill, 0));
        EXPECT_TRUE (near (image.getPixelAt (b.getX(), b.getCentreY()), panel.border, 0));
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 1, b.getCentreY()), panel.border, 0));
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 4, b.getY()), panel.border, 0));
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 4, b.getBottom() - 1), panel.border, 0));

        // The faint accent line under the title, inside the border.
        const auto line = panel.fill.overlaidWith (panel.accent.withAlpha ((uint8)0x4c));
        EXPECT_TRUE (near (image.getPixelAt (b.getX() + 1, panel.accentLineY), line, 2));
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 2, panel.accentLineY), line, 2));
        EXPECT_TRUE (near (image.getPixelAt (b.getRight() - 1, panel.accentLineY), panel.border, 0));

        // Title in the accent colour, starting near the panel's left edge above the line.
        const auto title = rendering::inkBounds (
            image, {b.getX() + 1, b.getY() + 1, b.getWidth() - 2, panel.accentLineY - b.getY() - 1},
            [&] (Colour c) { return near (c, panel.accent, 50); });
        EXPECT_FALSE (title.isEmpty());
        EXPECT_LT (title.getX(), b.getX() + 12);
    }
}

TEST_F (EditorTest, LoadReadoutShowsOneDecimal)
{
    // 12.345 must show as 12.3, one decimal place, and 0 and 100 keep their ".0".
    const std::pair<float, const char*> cases[] = {{0.0f, "0.0% CPU"}, {12.345f, "12.3% CPU"}, {100.0f, "100.0% CPU"}};
    const Rectangle<int> area (612, 0, 84, 26);

    for (const auto& [load, text] : cases)
    {
        SCOPED_TRACE (text);
        harness.processor->cpuLoadPercent = load;
        // The tick is what copies cpuLoadPercent into the readout; without it the picture would
        // still show the previous case.
        editor.timerCallback();
        const auto expected = textPicture (text, 9.0f, Colour (0xff555555), area, Justification::centredRight);
        EXPECT_TRUE (sameRegion (paintOnly (editor), area, expected));
    }
}

TEST_F (EditorTest, ControlsSitInTheirPanels)
{
    // Every knob with the panel its caption and face must fall inside; the count check below makes
    // sure this table covers every slider in the editor.
    const std::pair<const char*, const char*> knobs[] = {
        {"GAIN", "INPUT"},
        {"DC OFFSET", "INPUT"},
        {"RATE", "CHOPPER"},
        {"CHAOS", "CHOPPER"},
        {"GLITCH", "CHOPPER"},
        {"REVERSE", "CHOPPER"},
        {"DRY/WET", "OUTPUT"},
        {"DRIVE", "OUTPUT"},
        {"BITS", "DECIMATOR + MODULATION"},
        {"SR-RED", "DECIMATOR + MODULATION"},
        {"LEVEL", "DECIMATOR + MODULATION"},
        {"QUANT", "DECIMATOR + MODULATION"},
        {"TRANS", "DECIMATOR + MODULATION"},
    };
    for (const auto& [caption, panel] : knobs)
    {
        SCOPED_TRACE (caption);
        const auto* label = harness.captionFor (caption);
        const auto* knob = harness.knobUnder (caption);
        ASSERT_NE (label, nullptr);
        ASSERT_NE (knob, nullptr);
        const auto area = panelNamed (panel).bounds;
        EXPECT_TRUE (area.contains (label->getBounds())) << label->getBounds().toString();
        EXPECT_TRUE (area.contains (knob->getBounds())) << knob->getBounds().toString();
        // A caption must lie below its panel's title line, not merely inside the panel.
        EXPECT_GT (label->getY(), panelNamed (panel).accentLineY);
        EXPECT_EQ (knob->getSliderStyle(), Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), Slider::TextBoxBelow);
    }
    EXPECT_EQ (harness.childrenOfType<Slider>().size(), 13u);

    const auto sync = panelNamed ("STUTTER SYNC").bounds;
    for (const auto* name : {"SYNC", "LOCK", "TAP", "bpmLabel"})
    {
        SCOPED_TRACE (name);
        ASSERT_NE (harness.childNamed (name), nullptr);
        EXPECT_TRUE (sync.contains (harness.childNamed (name)->getBounds()));
    }
    // LOCK sits right of SYNC, on its row, and neither overlaps the subdivision box.
    const auto syncBounds = harness.childNamed ("SYNC")->getBounds();
    const auto lockBounds = harness.childNamed ("LOCK")->getBounds();
    EXPECT_EQ (lockBounds.getY(), syncBounds.getY());
    EXPECT_GT (lockBounds.getX(), syncBounds.getRight());
    const auto boxes = harness.childrenOfType<ComboBox>();
    ASSERT_EQ (boxes.size(), 2u);
    // Of the two combo boxes, whichever is not the preset selector is taken as the subdivision
    // box.
    const auto* subdivision = boxes.front() == &harness.presetBox() ? boxes.back() : boxes.front();
    EXPECT_TRUE (sync.contains (subdivision->getBounds()));
    EXPECT_EQ (subdivision->getNumItems(), 9);
    // Index 7 is the dotted eighth, and selected id 2 is the plain eighth that the box starts on.
    EXPECT_EQ (subdivision->getItemText (7), "1/8.");
    EXPECT_EQ (subdivision->getSelectedId(), 2); // "1/8", the default
    EXPECT_LT (lockBounds.getRight(), subdivision->getX());

    // LOCK switches Grid Lock, and shows it when something else switches it.
    auto* lock = harness.childNamed<Button> ("LOCK");
    EXPECT_TRUE (lock->getClickingTogglesState());
    // Synchronous notification makes the button's listener run before the next line reads the
    // parameter.
    lock->setToggleState (true, sendNotificationSync); // as a click toggles it
    EXPECT_EQ (valueOf (*harness.processor, ParameterIds::gridLock), 1.0f);
    // Switching the parameter from the processor side must untick the button without any click.
    setValue (*harness.processor, ParameterIds::gridLock, 0.0f);
    EXPECT_FALSE (lock->getToggleState());

    // The toggles sit in the strip between the panels and the segment grid.
    for (const auto* name : {"FREEZE", "ZC REV", "1-WIN"})
    {
        SCOPED_TRACE (name);
        const auto* button = harness.childNamed<Button> (name);
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (button->getClickingTogglesState());
        // Rows 387..423 lie between the separators at 386 and 424.
        EXPECT_TRUE (Rectangle<int> (0, 387, 700, 37).contains (button->getBounds()));
    }

    for (const auto* name : {"<", ">", "SAV", "OVR", "DEL", "RST", "MENU"})
    {
        SCOPED_TRACE (name);
        const auto* button = harness.childNamed<Button> (name);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), name);
        // Rows 26..55 are the preset bar, between the title bar and the separator at 56.
        EXPECT_TRUE (Rectangle<int> (0, 26, 700, 30).contains (button->getBounds()));
    }
    EXPECT_TRUE (Rectangle<int> (0, 26, 700, 30).contains (harness.presetBox().getBounds()));
}

TEST_F (EditorTest, PictureShowsControlsAndTheOrangeDcOffsetKnob)
{
    const auto image = harness.snapshot();
    ASSERT_EQ (image.getBounds(), Rectangle<int> (0, 0, 700, 490));

    // The DC OFFSET knob must be drawn in the warm colour only, and GAIN in the accent colour
    // only, so a shared colour in either fails.
    const auto dc = harness.knobUnder ("DC OFFSET")->getBounds();
    const auto gain = harness.knobUnder ("GAIN")->getBounds();
    EXPECT_GT (pixelsNear (image, dc, Palette::warm), 4);
    EXPECT_EQ (pixelsNear (image, dc, Palette::accent), 0);
    EXPECT_GT (pixelsNear (image, gain, Palette::accent), 20);
    EXPECT_EQ (pixelsNear (image, gain, Palette::warm), 0);

    // Knob bodies in the panel colour; the captions are grey text.
    EXPECT_GT (pixelsNear (image, gain, Palette::panel, 2), 200);
    EXPECT_GT (pixelsNear (image, harness.captionFor ("GAIN")->getBounds(), Palette::textDim, 40), 5);

    // The tempo readout is orange, the preset selector face dark green-black.
    EXPECT_GT (pixelsNear (image, harness.childNamed ("bpmLabel")->getBounds(), Palette::warm, 40), 10);
    const auto box = harness.presetBox().getBounds();
    // Sampled 3 pixels above the box's bottom, below its text, where only the face shows.
    EXPECT_TRUE (near (image.getPixelAt (box.getCentreX(), box.getBottom() - 3), Palette::presetBar, 2));

    // The displays cover their areas.
    EXPECT_TRUE (near (image.getPixelAt (40, 80), Colour (0xff090c0c), 0));   // waveform background
    EXPECT_FALSE (near (image.getPixelAt (30, 450), Palette::background, 2)); // segment grid cells
}

TEST_F (EditorTest, TapReadoutFollowsTheTappedTempo)
{
    auto& clock = harness.processor->pipeline.tempoClock;
    auto* readout = harness.childNamed<Label> ("bpmLabel");
    ASSERT_NE (readout, nullptr);
    EXPECT_EQ (readout->getText(), "120.0");

    struct Case
    {
        double intervalMs;
        const char* text;
    };
    // 499.9 rather than 500 leaves room for the moment between setting up and tapping; a
    // tap that came much later than planned (the machine was busy) is tried again.
    const Case cases[] = {{499.9, "120.0"}, {200.0, "240.0"}, {2000.0, "40.0"}, {3000.0, "97.0"}, {9000.0, "97.0"}};
    for (const auto& [interval, text] : cases)
    {
        SCOPED_TRACE (text);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            // Reset before every attempt, so each case starts from 97 and not from the previous
            // case's result.
            clock.manualBpm = 97.0;
            const auto previousTap = Time::getMillisecondCounterHiRes() - interval;
            clock.lastTapMs = previousTap;
            harness.click ("TAP");
            // The click stores its own time in lastTapMs; if that is within 0.25 ms of the planned
            // interval the tap counts, otherwise it is retried, up to five times.
            if (clock.lastTapMs.load() - previousTap < interval + 0.25)
                break;
        }
        EXPECT_EQ (readout->getText(), text);
        // The bpm parameter must agree with the readout to one decimal place.
        EXPECT_EQ (String (valueOf (*harness.processor, ParameterIds::bpm), 1), text);
    }

    // Only a tap changes the readout: not the parameter, nor a new tempo from elsewhere.
    setValue (*harness.processor, ParameterIds::bpm, 150.0f);
    editor.timerCallback();
    EXPECT_EQ (readout->getText(), "97.0");

    // A reopened window starts at 120.0 again.
    harness.openEditor();
    EXPECT_EQ (harness.childNamed<Label> ("bpmLabel")->getText(), "120.0");
}

TEST_F (EditorTest, UndoAndRedoKeysAreConsumedOthersAreNot)
{
    auto& processor = *harness.processor;
    // The command modifier is Cmd on macOS and Ctrl elsewhere, so the same key presses work on
    // each platform.
    const auto command = ModifierKeys::commandModifier;
    const KeyPress undo ('z', command, 0), redoShift ('z', command | ModifierKeys::shiftModifier, 0),
        redoY ('y', command, 0);

    // Nothing to undo: still consumed.
    EXPECT_TRUE (editor.keyPressed (undo));

    {
        auto* chaos = harness.knobUnder ("CHAOS");
        // Brackets the change like a user's drag, so the host and undo manager see it as one
        // gesture that a single undo reverts.
        const Slider::ScopedDragNotification drag (*chaos);
        chaos->setValue (0.25, sendNotificationSync);
    }
    ASSERT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.25f);

    EXPECT_TRUE (editor.keyPressed (undo));
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.0f);
    EXPECT_TRUE (editor.keyPressed (redoShift));
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.25f);
    EXPECT_TRUE (editor.keyPressed (undo));
    // Both redo keys must work: after undoing, Cmd+Y restores 0.25 just as Cmd+Shift+Z did.
    EXPECT_TRUE (editor.keyPressed (redoY));
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.25f);

    // None of these is consumed, so the host still gets them, and none of them touches the
    // parameter.
    for (const auto& key : {KeyPress ('z', 0, 0), KeyPress ('y', 0, 0), KeyPress ('x', command, 0),
                            KeyPress ('y', command | ModifierKeys::shiftModifier, 0), KeyPress (KeyPress::spaceKey),
                            KeyPress ('z', ModifierKeys::altModifier, 0)})
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (editor.keyPressed (key));
    }
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::chaos), 0.25f);
}

TEST_F (EditorTest, TimerDrainsAtMost2048FeedEntriesPerTick)
{
    auto& feed = harness.processor->pipeline.waveformFeed;
    // 3000 entries are written and none read yet, so every entry the timer drains can be counted
    // exactly.
    harness.runAudio (3000, 500);
    ASSERT_EQ (feed.getWriteCount(), 3000u);
    ASSERT_EQ (feed.getReadCount(), 0u);

    const auto before = harness.snapshot();
    editor.timerCallback();
    // The first tick stops at 2048, the second takes the remaining 952, and the third finds
    // nothing left.
    EXPECT_EQ (feed.getReadCount(), 2048u);
    editor.timerCallback();
    EXPECT_EQ (feed.getReadCount(), 3000u);
    editor.timerCallback();
    EXPECT_EQ (feed.getReadCount(), 3000u);

    // The viewer drew what it was handed: the newest 3000 of its 65536 samples, about 32
    // columns at its right end, are no longer a flat line.
    const auto after = harness.snapshot();
    // 3000 of 65536 samples over a display about 690 pixels wide is 3000 / 65536 x 690, about 32
    // columns, which ends at x 694, the display's right edge.
    const Rectangle<int> newest (662, 60, 32, 114);
    auto changed = 0;
    for (int y = newest.getY(); y < newest.getBottom(); ++y)
        for (int x = newest.getX(); x < newest.getRight(); ++x)
            changed += after.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 60);
    // A pixel far to the left, in the older and still flat part of the trace, must not change.
    EXPECT_EQ (after.getPixelAt (100, 100), before.getPixelAt (100, 100));
}

TEST_F (EditorTest, SegmentGridFollowsTheSingleWindowToggle)
{
    auto* toggle = harness.childNamed<Button> ("1-WIN");
    const Rectangle<int> grid (4, 426, 692, 50);
    // The single-window cell colour: cyan at 6 % over dark teal. The 692 x 50 grid holds 34600
    // pixels, so over 10000 matches means most of the grid is filled and under 1000 means almost
    // none.
    const auto singleFill = Colour (0xff002222).overlaidWith (Colour (0xff00ffcc).withAlpha (0.06f));

    editor.timerCallback();
    EXPECT_LT (pixelsNear (harness.snapshot(), grid, singleFill, 3), 1000);

    toggle->setToggleState (true, sendNotificationSync);
    EXPECT_GT (valueOf (*harness.processor, ParameterIds::singleWin), 0.5f);
    // The grid only repaints on a tick, so the toggle alone would not change the picture.
    editor.timerCallback();
    EXPECT_GT (pixelsNear (harness.snapshot(), grid, singleFill, 3), 10000);

    toggle->setToggleState (false, sendNotificationSync);
    editor.timerCallback();
    EXPECT_LT (pixelsNear (harness.snapshot(), grid, singleFill, 3), 1000);
}

TEST_F (EditorTest, AboutOpensOncePaintsItsCardAndClosesWithTheEditor)
{
    const auto plain = harness.snapshot();

    editor.handleMenuResult (2);
    // A second request while the panel is open must not stack another one.
    editor.handleMenuResult (2);
    ASSERT_EQ (harness.openAboutPanels(), 1);
    const auto* panel = harness.childrenOfType<AboutPanel>().front();
    EXPECT_EQ (panel->getBounds(), Rectangle<int> (0, 0, 700, 490));
    // The panel is the layout's last child, so it is drawn above everything else and receives
    // clicks first.
    EXPECT_EQ (harness.layout().getChildren().getLast(), panel);
    EXPECT_EQ (panel->getCardBounds(), Rectangle<int> (150, 100, 400, 290));

    const auto image = harness.snapshot();
    const Colour edge (0xff007755), face (0xff0d0d0d);
    EXPECT_TRUE (near (image.getPixelAt (160, 250), face, 1));
    EXPECT_TRUE (near (image.getPixelAt (540, 250), face, 1));
    // 150 and 549 are the card's first and last columns and 389 its last row; the tolerance of 6
    // allows for the glow and antialiasing at the edge.
    EXPECT_TRUE (near (image.getPixelAt (150, 250), edge, 6));
    EXPECT_TRUE (near (image.getPixelAt (549, 250), edge, 6));
    EXPECT_TRUE (near (image.getPixelAt (350, 389), edge, 6));
    EXPECT_TRUE (near (image.getPixelAt (350, 144), edge, 0));                // header rule
    EXPECT_TRUE (near (image.getPixelAt (200, 130), Colour (0xff111111), 1)); // header band

    // Outside the card and its glow the window shows through, darkened by the backdrop.
    for (const auto point : {Point<int> (20, 250), Point<int> (400, 5), Point<int> (690, 480)})
    {
        const auto under = plain.getPixelAt (point.x, point.y);
        const auto over = image.getPixelAt (point.x, point.y);
        // The backdrop is black at alpha 0xc7, about 78 %, laid over whatever the plain window
        // showed there.
        EXPECT_TRUE (near (over, under.overlaidWith (Colour (0xc7000000)), 2)) << point.toString();
    }

    // The close button is the card's child at its place, drawn by the panel's own look.
    const auto* close = dynamic_cast<const TextButton*> (panel->getChildren().getFirst());
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "CLOSE");
    EXPECT_EQ (close->getBounds(), Rectangle<int> (306, 346, 88, 28));
    EXPECT_TRUE (near (image.getPixelAt (310, 350), Colour (0xff111111), 1));

    // Closing the window with the panel open takes the panel with it.
    const Component::SafePointer<Component> watch (harness.childrenOfType<AboutPanel>().front());
    harness.closeEditor();
    EXPECT_EQ (watch, nullptr);
}

TEST_F (EditorTest, DismissedOrUnknownMenuResultsDoNothing)
{
    // 0 is a dismissed menu and 4 an id with no action; neither may open the panel.
    editor.handleMenuResult (0);
    editor.handleMenuResult (4);
    EXPECT_EQ (harness.openAboutPanels(), 0);
}
