#include "displays/GlitchWaveformViewer.h"

#include "helpers/AllocationCounter.h"
#include "helpers/Rendering.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace juce;
using rendering::near;

namespace
{
const Colour background { 0xff090c0c };
const Colour halfGuide { 0xff121e1e };
const Colour border { 0xff1e2e2e };
const Colour dryGrey { 0xff999999 };
const Colour cyan { 0xff00ffcc };

// A 200 x 100 viewer: mid = 50, amp = 42, so +1.0 is y = 8 and the half-scale guides are y = 29 and 71.
struct Viewer
{
    std::unique_ptr<GlitchWaveformViewer> viewer = std::make_unique<GlitchWaveformViewer>();

    Viewer() { viewer->setSize (200, 100); }

    // Appends count entries made by entry (index) -> { wet, dry, window }.
    void append (int count, const std::function<std::tuple<float, float, std::uint8_t> (int)>& entry)
    {
        std::vector<float> wet ((size_t) count), dry ((size_t) count);
        std::vector<std::uint8_t> windows ((size_t) count);
        for (int i = 0; i < count; ++i)
            std::tie (wet[(size_t) i], dry[(size_t) i], windows[(size_t) i]) = entry (i);
        viewer->appendSamples (wet.data(), dry.data(), windows.data(), count);
    }

    Image draw (float scale = 1.0f) { return rendering::render (*viewer, scale); }
};
} // namespace

TEST (GlitchWaveformViewer, NewViewerIsFlatWithGuidesBorderAndLabels)
{
    Viewer v;
    const auto image = v.draw();

    EXPECT_EQ (image.getPixelAt (100, 40), background);
    EXPECT_EQ (image.getPixelAt (100, 29), halfGuide);
    EXPECT_EQ (image.getPixelAt (100, 71), halfGuide);
    EXPECT_TRUE (near (image.getPixelAt (100, 0), border, 1));
    EXPECT_TRUE (near (image.getPixelAt (0, 50), border, 1));
    EXPECT_TRUE (near (image.getPixelAt (199, 50), border, 1));

    // Every column is a 1-pixel dot on the middle row, in window 0's colour over the grey.
    for (const auto x : { 3, 50, 100, 196 })
    {
        EXPECT_EQ (image.getPixelAt (x, 49), background) << x;
        EXPECT_EQ (image.getPixelAt (x, 51), background) << x;
        const auto dot = image.getPixelAt (x, 50);
        EXPECT_GT (dot.getGreen(), dot.getRed() + 40) << x;
        EXPECT_GT (dot.getBlue(), dot.getRed() + 30) << x;
    }

    const auto differs = [] (Colour c) { return c != background; };
    EXPECT_GT (rendering::countPixels (image, { 5, 3, 30, 10 }, differs), 10);   // "DRY"
    EXPECT_GT (rendering::countPixels (image, { 165, 3, 30, 10 }, differs), 10); // "WET"
    EXPECT_EQ (rendering::countPixels (image, { 40, 3, 120, 10 }, differs), 0);

    // At a fractional display scale the same picture comes out, scaled.
    const auto scaled = v.draw (1.5f);
    EXPECT_EQ (scaled.getPixelAt (150, 60), background);
    EXPECT_EQ (scaled.getPixelAt (150, 44), halfGuide);
    EXPECT_TRUE (near (scaled.getPixelAt (150, 0), border, 1));
    EXPECT_GT (rendering::countPixels (scaled, { 8, 5, 45, 15 }, differs), 10);
    EXPECT_GT (rendering::countPixels (scaled, { 248, 5, 45, 15 }, differs), 10);

    // A new size moves the border and the right-hand label with it.
    v.viewer->setSize (300, 100);
    const auto wider = v.draw();
    EXPECT_TRUE (near (wider.getPixelAt (299, 50), border, 1));
    EXPECT_EQ (wider.getPixelAt (199, 40), background);
    EXPECT_GT (rendering::countPixels (wider, { 265, 3, 30, 10 }, differs), 10);
    EXPECT_EQ (rendering::countPixels (wider, { 165, 3, 30, 10 }, differs), 0);
}

TEST (GlitchWaveformViewer, ColumnsSpanFromTheCentreToTheClampedPeak)
{
    // value, row reached, row above it left empty (-1: the top edge itself)
    const std::tuple<float, int, int> cases[] = { { 1.0f, 9, 7 }, { 2.0f, 1, -1 }, { 0.5f, 30, 28 } };

    for (const auto& [value, reached, empty] : cases)
    {
        Viewer v;
        v.append (GlitchWaveformViewer::historySize,
                  [value] (int) { return std::tuple { value, value, std::uint8_t { 0 } }; });

        // At 200 % too, where such busy columns are worked out off screen and the part of a
        // clamped peak in the rounded top is drawn on its own.
        for (const auto scale : { 1, 2 })
        {
            const auto image = v.draw ((float) scale);
            const auto at = [&image, scale] (int x, int y) { return image.getPixelAt (x * scale, y * scale); };
            for (const auto x : { 20, 100, 180 })
            {
                EXPECT_NE (at (x, reached), background) << value << " " << x << " at " << scale;
                EXPECT_NE (at (x, 40), background) << value << " " << x << " at " << scale;
                if (empty >= 0)
                {
                    EXPECT_EQ (at (x, empty), background) << value << " " << x << " at " << scale;
                }
                // Every range includes 0, no more.
                EXPECT_EQ (at (x, 52), background) << value << " " << x << " at " << scale;
            }
        }
    }
}

TEST (GlitchWaveformViewer, TracesBetweenTheCapsAreTheRenderersOwnFillsAtWholePixelScales)
{
    // Busy and quiet material, with the traces drawn by the framework straight from the
    // columns' ranges as the reference: between the rounded caps, the side borders and the
    // labels, the picture matches it pixel for pixel however the viewer goes about it.
    constexpr int width = 200, height = 100, capRows = 5;
    for (const auto loudness : { 1.0f, 0.1f })
    {
        Viewer v;
        juce::Random random (7);
        std::vector<std::tuple<float, float, std::uint8_t>> entries;
        for (int i = 0; i < GlitchWaveformViewer::historySize; ++i)
            entries.emplace_back ((random.nextFloat() * 2.0f - 1.0f) * loudness,
                                  (random.nextFloat() * 1.6f - 0.8f) * loudness, std::uint8_t { 0 });
        v.append ((int) entries.size(), [&entries] (int i) { return entries[(size_t) i]; });
        v.viewer->setMix (0.3f);

        const auto reference = [&] (Graphics& g)
        {
            g.fillAll (background);
            for (const auto& [row, colour] : { std::pair { 29, halfGuide }, std::pair { 71, halfGuide },
                                               std::pair { 50, Colour (0xff1a2e2e) } })
            {
                g.setColour (colour);
                g.fillRect (0, row, width, 1);
            }
            const auto toY = [] (float value) { return jlimit (0.0f, 100.0f, 50.0f - 42.0f * value); };
            for (int i = 0; i < width; ++i)
            {
                float ranges[4] {}; // dry min, max, wet min, max
                for (int offset = i * 65536 / width; offset <= std::min ((i + 1) * 65536 / width, 65535); ++offset)
                {
                    const auto& [wet, dry, window] = entries[(size_t) offset];
                    ranges[0] = std::min (ranges[0], dry);
                    ranges[1] = std::max (ranges[1], dry);
                    ranges[2] = std::min (ranges[2], wet);
                    ranges[3] = std::max (ranges[3], wet);
                }
                const auto line = [&] (float low, float high, float thickness)
                {
                    const auto top = std::min (toY (high), toY (low));
                    g.fillRect (Rectangle<float> ((float) i + 0.5f - thickness * 0.5f, top, thickness,
                                                  std::max (std::abs (toY (high) - toY (low)), 1.0f)));
                };
                g.setColour (dryGrey.withAlpha (0.7f * 0.8f));
                line (ranges[0], ranges[1], 1.2f);
                g.setColour (cyan.withAlpha (0.3f * 0.88f));
                line (ranges[2], ranges[3], 1.5f);
            }
        };

        for (const auto scale : { 1, 2, 3 })
        {
            const auto image = v.draw ((float) scale);
            const auto expected = rendering::render (width, height, reference, (float) scale);
            const auto labelled = [scale] (int x, int y)
            { return y < 16 * scale && (x < 48 * scale || x >= 152 * scale); };
            for (auto y = capRows * scale; y < (height - capRows) * scale; ++y)
                for (auto x = scale; x < (width - 1) * scale; ++x)
                {
                    if (! labelled (x, y))
                    {
                        ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y))
                            << "loudness " << loudness << ", scale " << scale << " at " << x << ", " << y;
                    }
                }
        }
    }
}

TEST (GlitchWaveformViewer, RingWrapsAndKeepsTheNewest65536Samples)
{
    Viewer v;
    // 65537 entries: the first (+1) is overwritten by the last, so the oldest left is the second.
    v.append (GlitchWaveformViewer::historySize + 1,
              [] (int i)
              {
                  const auto newest = i > GlitchWaveformViewer::historySize - 400;
                  const auto wet = i == 0 ? 1.0f : i <= 400 ? -1.0f : newest ? 0.5f : 0.0f;
                  return std::tuple { wet, 0.0f, std::uint8_t { 0 } };
              });
    const auto image = v.draw();

    // Oldest at the left: the second entry's -1 and nothing above the centre.
    EXPECT_NE (image.getPixelAt (1, 80), background);
    EXPECT_EQ (image.getPixelAt (1, 40), background);
    EXPECT_EQ (image.getPixelAt (1, 20), background);
    // Newest at the right.
    EXPECT_NE (image.getPixelAt (198, 40), background);
    EXPECT_EQ (image.getPixelAt (198, 80), background);
    // Silence in between.
    EXPECT_EQ (image.getPixelAt (100, 40), background);
    EXPECT_EQ (image.getPixelAt (100, 80), background);
}

TEST (GlitchWaveformViewer, ColumnTakesTheMajorityWindowAndTiesGoToTheLowerIndex)
{
    // At width 100 column 50 covers offsets 32768 .. 33423 (656 samples); its first and last are
    // shared with the neighbours, so only the samples in between carry the 1.0 that draws it.
    constexpr int first = 32768, count = 656;
    struct Case
    {
        int earlyWindow, earlyCount, lateWindow, expectedWindow;
    };
    const Case cases[] = { { 5, 328, 2, 2 }, { 2, 328, 5, 2 }, { 5, 329, 2, 5 } };
    const Colour windowColours[] = { Colour (0xffff6b35), Colour (0xffffff00) }; // windows 2 and 5

    for (const auto& c : cases)
    {
        Viewer v;
        v.viewer->setSize (100, 100);
        v.viewer->setMix (1.0f);
        v.append (GlitchWaveformViewer::historySize,
                  [&] (int i)
                  {
                      const auto inColumn = i >= first && i < first + count;
                      const auto window = ! inColumn ? 0 : i < first + c.earlyCount ? c.earlyWindow : c.lateWindow;
                      const auto wet = i > first && i < first + count - 1 ? 1.0f : 0.0f;
                      return std::tuple { wet, 0.0f, (std::uint8_t) window };
                  });

        const auto expected = background.overlaidWith (windowColours[c.expectedWindow == 2 ? 0 : 1].withAlpha (0.88f));
        const auto pixel = v.draw().getPixelAt (50, 20);
        EXPECT_TRUE (near (pixel, expected)) << c.earlyWindow << " x " << c.earlyCount << ": "
                                             << pixel.toDisplayString (true);
    }
}

TEST (GlitchWaveformViewer, MixSetsTraceAndLabelAlphas)
{
    // Fully covered pixels of the labels, rendered four times larger, show the label colour at its alpha.
    const Rectangle<int> dryLabel (20, 12, 120, 40), wetLabel (660, 12, 120, 40);

    // mix, DRY alpha, WET alpha
    const std::tuple<float, float, float> cases[] = {
        { 0.0f, 0.9f, 0.2056f },
        { 1.0f, 0.196f, 0.98f },
        { 0.5f, 0.5f, 0.54f },
    };

    for (const auto& [mix, dryAlpha, wetAlpha] : cases)
    {
        Viewer v;
        v.viewer->setMix (mix);
        const auto image = v.draw (4.0f);

        const auto dryFull = background.overlaidWith (dryGrey.withAlpha (dryAlpha));
        const auto wetFull = background.overlaidWith (cyan.withAlpha (wetAlpha));
        EXPECT_NEAR (rendering::brightest (image, dryLabel, 0), dryFull.getRed(), 3) << mix;
        EXPECT_NEAR (rendering::brightest (image, wetLabel, 1), wetFull.getGreen(), 3) << mix;
    }

    // The traces: fully dry shows the grey clearly and the output faintly, fully wet the reverse.
    // Only column 100 of 200 (offsets 32768 .. 33095, ends shared) gets the +1 output and -1 input.
    const std::tuple<float, float, float> traceCases[] = {
        { 0.0f, 0.8f, 0.12f * 0.88f },
        { 1.0f, 0.12f * 0.8f, 0.88f },
    };
    for (const auto& [mix, dryAlpha, wetAlpha] : traceCases)
    {
        Viewer v;
        v.viewer->setMix (mix);
        v.append (GlitchWaveformViewer::historySize,
                  [] (int i)
                  {
                      const auto inside = i > 32768 && i < 33095;
                      return std::tuple { inside ? 1.0f : 0.0f, inside ? -1.0f : 0.0f, std::uint8_t { 0 } };
                  });
        const auto image = v.draw();
        EXPECT_TRUE (near (image.getPixelAt (100, 80), background.overlaidWith (dryGrey.withAlpha (dryAlpha)))) << mix;
        EXPECT_TRUE (near (image.getPixelAt (100, 20), background.overlaidWith (cyan.withAlpha (wetAlpha)))) << mix;
        EXPECT_EQ (image.getPixelAt (98, 20), background) << mix;
    }
}

TEST (GlitchWaveformViewer, ZeroWidthDrawsNothing)
{
    Viewer v;
    v.viewer->setSize (0, 100);
    const auto image = v.draw();
    EXPECT_EQ (rendering::countPixels (image, image.getBounds(), rendering::visible), 0);
}

TEST (GlitchWaveformViewer, PaintAllocatesNothingPerColumn)
{
    Viewer v;
    v.append (GlitchWaveformViewer::historySize,
              [] (int i)
              {
                  const auto t = (float) i;
                  return std::tuple { std::sin (t * 0.01f), std::cos (t * 0.02f), (std::uint8_t) (i / 5000) };
              });

    const auto allocationsAt = [&] (int width)
    {
        v.viewer->setSize (width, 118);
        Image image (Image::ARGB, width, 118, true, SoftwareImageType());
        Graphics g (image);
        v.viewer->paint (g); // the first paint at a size prepares what stays fixed
        const AllocationCounter counter;
        v.viewer->paint (g);
        return counter.count();
    };

    // What remains is inside the framework, a few blocks per blitted image (the rounded ends
    // of background and border, and the two labels), the same at any width.
    const auto narrow = allocationsAt (64);
    const auto wide = allocationsAt (690);
    EXPECT_EQ (narrow, wide);
    EXPECT_LT (wide, 64u);
}
