#include "helpers/EditorHarness.h"
#include "helpers/Rendering.h"
#include "helpers/StateBlocks.h"
#include "lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace juce;
using rendering::near;

namespace
{
class EditorScaleTest : public testing::Test
{
protected:
    // The window at a scale of its 700 x 490 layout, with children, as the screen shows it.
    Image pictureAt (float scale)
    {
        editor().setSize (roundToInt (700.0f * scale), roundToInt (490.0f * scale));
        editor().timerCallback();
        return harness.snapshot();
    }

    BrammoltEditor& editor() const { return *harness.editor; }

    EditorHarness harness;
};

// The pixel that holds the centre of layout pixel (x, y) at a scale; at 100 %, 150 % and
// 200 % a 1-pixel line of the layout covers it completely.
Point<int> at (float scale, int x, int y)
{
    return {(int)std::floor (((float)x + 0.5f) * scale), (int)std::floor (((float)y + 0.5f) * scale)};
}

Rectangle<int> scaled (Rectangle<int> area, float scale)
{
    return area.toFloat().transformedBy (AffineTransform::scale (scale)).getSmallestIntegerContainer();
}

struct Probe
{
    const char* what;
    int x, y;
    Colour colour;
};

// Places whose colour is exact at every whole and half scale: panel borders, separators and
// the displays' edges, each next to what lies beside it.
const Probe exactProbes[] = {
    {"separator under the preset bar", 2, 56, Palette::panel},
    {"separator over the segment grid", 2, 424, Palette::panel},
    {"INPUT left border", 0, 236, Colour (0xff2a2000)},
    {"INPUT right border", 181, 236, Colour (0xff2a2000)},
    {"CHOPPER left border", 183, 236, Colour (0xff102020)},
    {"OUTPUT top border", 695, 178, Colour (0xff102010)},
    {"OUTPUT fill", 694, 288, Colour (0xff090e09)},
    {"DECIMATOR right border", 433, 341, Colour (0xff1a1028)},
    {"STUTTER SYNC left border", 436, 341, Colour (0xff101828)},
    {"waveform display left edge", 5, 78, Colour (0xff1e2e2e)},
    {"waveform display inside its left edge", 6, 78, Colour (0xff090c0c)},
    {"waveform display right edge", 694, 78, Colour (0xff1e2e2e)},
    {"waveform display top edge", 350, 58, Colour (0xff1e2e2e)},
    {"waveform display under its top edge", 350, 59, Colour (0xff090c0c)},
    {"segment grid divider", 300, 451, Colour (0xff202020)},
};

// The inked area of a colour inside a layout rectangle, at a scale.
Rectangle<int> inkOf (const Image& image, Rectangle<int> layoutArea, float scale, Colour colour, int tolerance)
{
    return rendering::inkBounds (image, scaled (layoutArea, scale),
                                 [&] (Colour c) { return near (c, colour, tolerance); });
}

void expectScaledFrom (Rectangle<int> actual, Rectangle<int> at100, float scale, float tolerance)
{
    EXPECT_NEAR (actual.toFloat().getCentreX(), at100.toFloat().getCentreX() * scale, tolerance) << actual.toString();
    EXPECT_NEAR (actual.toFloat().getCentreY(), at100.toFloat().getCentreY() * scale, tolerance) << actual.toString();
    EXPECT_NEAR ((float)actual.getWidth(), (float)at100.getWidth() * scale, tolerance) << actual.toString();
    EXPECT_NEAR ((float)actual.getHeight(), (float)at100.getHeight() * scale, tolerance) << actual.toString();
}

const Rectangle<int> titleArea (0, 0, 310, 26);
const Rectangle<int> gainKnobFace (10, 210, 72, 60); // the knob without its value box
const Rectangle<int> transKnobFace (354, 325, 78, 38);
} // namespace

TEST_F (EditorScaleTest, ResizesWithinLimitsAndKeepsTheProportions)
{
    EXPECT_EQ (editor().getBounds(), Rectangle<int> (0, 0, 700, 490));
    EXPECT_TRUE (editor().isResizable());

    // What the corner and a host's size check both go through: the editor's constrainer.
    const std::pair<Rectangle<int>, Rectangle<int>> requests[] = {
        {{0, 0, 1050, 735}, {0, 0, 1050, 735}},
        {{0, 0, 4000, 3000}, {0, 0, 1400, 980}},
        {{0, 0, 100, 60}, {0, 0, 490, 343}},
        {{0, 0, 700, 490}, {0, 0, 700, 490}},
    };
    for (const auto& [request, expected] : requests)
    {
        editor().setBoundsConstrained (request);
        EXPECT_EQ (editor().getBounds(), expected) << request.toString();
    }

    // Lopsided requests still come back in proportion and within the limits, and the layout
    // fills the window.
    for (const auto& request : {Rectangle<int> (0, 0, 1200, 500), Rectangle<int> (0, 0, 520, 900)})
    {
        SCOPED_TRACE (request.toString());
        editor().setBoundsConstrained (request);
        const auto w = editor().getWidth(), h = editor().getHeight();
        EXPECT_GE (w, 490);
        EXPECT_LE (w, 1400);
        EXPECT_NEAR (h, w * 0.7, 1.0);
        const auto layoutCorner =
            harness.layout().getScreenBounds().getBottomRight() - editor().getScreenBounds().getTopLeft();
        EXPECT_NEAR (layoutCorner.x, w, 1);
        EXPECT_NEAR (layoutCorner.y, h, 1);
    }
}

TEST_F (EditorScaleTest, PicturesScaleAsAWholeAndStaySharp)
{
    const auto base = pictureAt (1.0f);
    const auto title100 = inkOf (base, titleArea, 1.0f, Palette::accent, 60);
    const auto gain100 = inkOf (base, gainKnobFace, 1.0f, Palette::panel, 1);
    const auto trans100 = inkOf (base, transKnobFace, 1.0f, Palette::panel, 1);
    ASSERT_GT (title100.getWidth(), 60);
    ASSERT_GT (gain100.getWidth(), 20);
    ASSERT_GT (trans100.getWidth(), 12);

    for (const auto scale : {1.0f, 1.5f, 2.0f})
    {
        SCOPED_TRACE ("scale " + String (scale));
        const auto image = pictureAt (scale);
        ASSERT_EQ (image.getBounds(), Rectangle<int> (0, 0, roundToInt (700 * scale), roundToInt (490 * scale)));

        for (const auto& probe : exactProbes)
        {
            const auto p = at (scale, probe.x, probe.y);
            EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), probe.colour, 0))
                << probe.what << " at " << p.toString() << " shows "
                << image.getPixelAt (p.x, p.y).toDisplayString (false);
        }

        // Knob faces and the title's text are drawn at the new size in the moved place.
        {
            SCOPED_TRACE ("GAIN knob");
            expectScaledFrom (inkOf (image, gainKnobFace, scale, Palette::panel, 1), gain100, scale, 2.0f);
        }
        {
            SCOPED_TRACE ("TRANS knob");
            expectScaledFrom (inkOf (image, transKnobFace, scale, Palette::panel, 1), trans100, scale, 2.0f);
        }
        {
            SCOPED_TRACE ("title");
            expectScaledFrom (inkOf (image, titleArea, scale, Palette::accent, 60), title100, scale, 2.5f);
        }
    }

    // A picture stretched from 100 % would repeat every pixel in 2 x 2 blocks; text drawn at
    // 200 % has edges of its own inside them.
    const auto image = pictureAt (2.0f);
    const auto title = inkOf (image, titleArea, 2.0f, Palette::accent, 60);
    auto blocksWithDetail = 0;
    for (int y = title.getY() & ~1; y < title.getBottom(); y += 2)
        for (int x = title.getX() & ~1; x < title.getRight(); x += 2)
        {
            const auto corner = image.getPixelAt (x, y);
            blocksWithDetail += (image.getPixelAt (x + 1, y) != corner || image.getPixelAt (x, y + 1) != corner ||
                                 image.getPixelAt (x + 1, y + 1) != corner)
                                    ? 1
                                    : 0;
        }
    EXPECT_GT (blocksWithDetail, 50);
}

TEST_F (EditorScaleTest, AboutPanelCoversTheScaledWindow)
{
    editor().handleMenuResult (2);
    const auto scale = 1.5f;
    const auto image = pictureAt (scale);
    const auto* panel = harness.childrenOfType<AboutPanel>().front();
    EXPECT_EQ (panel->getBounds(), Rectangle<int> (0, 0, 700, 490));

    const Probe probes[] = {
        {"card face", 160, 250, Colour (0xff0d0d0d)},
        {"header rule", 350, 144, Colour (0xff007755)},
        {"header band", 200, 130, Colour (0xff111111)},
        {"close button", 310, 350, Colour (0xff111111)},
    };
    for (const auto& probe : probes)
    {
        const auto p = at (scale, probe.x, probe.y);
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), probe.colour, 1)) << probe.what;
    }
}

// The size belongs to the instance: the host's project keeps it, a preset file never does.
TEST_F (EditorScaleTest, SizeTravelsWithTheStateOnly)
{
    auto& processor = *harness.processor;
    const auto attributeIn = [] (const MemoryBlock& block)
    { return xmlOf (block)->getStringAttribute ("editorWidth"); };
    EXPECT_EQ (attributeIn (stateOf (processor)), "700");

    editor().setBoundsConstrained ({0, 0, 1050, 735});
    harness.closeEditor();
    const auto saved = stateOf (processor);
    EXPECT_EQ (attributeIn (saved), "1050");
    EXPECT_EQ (stateOf (processor), saved); // two saves of an unchanged instance

    // Another instance restores it and opens at that size; the window came back as it was.
    {
        EditorHarness other;
        restore (*other.processor, saved);
        other.openEditor();
        EXPECT_EQ (other.editor->getBounds(), Rectangle<int> (0, 0, 1050, 735));
    }
    harness.openEditor();
    EXPECT_EQ (editor().getBounds(), Rectangle<int> (0, 0, 1050, 735));

    // A preset saved after the restore does not carry it.
    restore (processor, saved);
    processor.presetLibrary.savePreset ("Sized", "User");
    const auto presetText = harness.home->presetRoot().getChildFile ("User/Sized.shd").loadFileAsString();
    EXPECT_TRUE (presetText.contains ("Sized"));
    EXPECT_FALSE (presetText.contains ("editorWidth"));

    // A state of an older version has no size: the window opens at 100 %. So does a value a
    // hand-edited project spoiled; numbers beyond the limits are held to them.
    const std::pair<const char*, int> states[] = {
        {nullptr, 700}, {"abc", 700}, {"", 700}, {"-900", 700}, {"99999999999", 700}, {"5000", 1400}, {"12", 490},
    };
    for (const auto& [value, width] : states)
    {
        SCOPED_TRACE (value == nullptr ? "no attribute" : value);
        auto xml = xmlOf (saved);
        if (value == nullptr)
            xml->removeAttribute ("editorWidth");
        else
            xml->setAttribute ("editorWidth", value);
        harness.closeEditor();
        processor.editorSize.setWidth (1400);
        restore (processor, blockOf (*xml));
        harness.openEditor();
        EXPECT_EQ (editor().getWidth(), width);
        EXPECT_EQ (editor().getHeight(), EditorSize::heightFor (width));
    }

    // A state the processor refuses leaves the size alone.
    harness.closeEditor();
    processor.editorSize.setWidth (1050);
    restore (processor, blockOf (R"(<OtherPlugin editorWidth="490"/>)"));
    EXPECT_EQ (attributeIn (stateOf (processor)), "1050");
}
