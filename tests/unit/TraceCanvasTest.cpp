#include "displays/TraceCanvas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace juce;

TEST (TraceCanvas, BlendsRectanglesAsTheSoftwareRendererDoes)
{
    // Thin and wide rectangles, partly outside, over rows of opaque colours, at the display
    // scales: the canvas holds the renderer's pixels exactly. The clip is either the canvas
    // itself or taller than it, which changes how side edges with one row inside are blended.
    constexpr int width = 120, height = 70, firstRow = 7, imageHeight = 90;
    const Rectangle<int> area (0, firstRow, width, height);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // Edges on whole pixels, 1/256 short of them and within one pixel, as well as random ones.
    constexpr auto almost = 255.0f / 256.0f;
    const std::vector<Rectangle<float>> chosen{
        {3.0f, 4.0f, 2.0f, 6.0f},           {5.0f + almost, 2.0f + almost, 1.5f, 4.0f}, {9.25f, 11.1f, 0.5f, 0.5f},
        {12.0f, 2.0f + almost, 1.0f, 3.0f}, {14.6f, 1.5f, 1.2f, 1.0f / 256.0f},         {16.3f, 5.0f, 1.5f, 0.0f}};

    for (const auto& [scale, clip] : {std::pair{1.0f, area}, std::pair{2.0f, area}, std::pair{3.0f, area},
                                      std::pair{2.0f, Rectangle<int> (0, 0, width, imageHeight)},
                                      std::pair{3.0f, Rectangle<int> (0, 0, width, imageHeight)}})
    {
        SCOPED_TRACE ("scale " + String (scale) + ", clip " + clip.toString());
        TraceCanvas canvas;
        canvas.setBounds (area, clip);

        Image expected (Image::ARGB, width, imageHeight, true, SoftwareImageType());
        for (int y = 0; y < imageHeight; ++y)
        {
            // Bands of one colour, as the canvas is meant for, with single odd rows.
            const auto colour = Colour ((uint8)(y / 9 * 40), (uint8)(200 - y), (uint8)(y % 4 == 0 ? 255 : 30));
            canvas.setRowColour (y, colour.getPixelARGB());
            for (int x = 0; x < width; ++x)
                expected.setPixelAt (x, y, colour);
        }

        {
            Graphics g (expected);
            g.reduceClipRegion (clip);
            g.addTransform (AffineTransform::scale (scale));
            for (int i = 0; i < 400; ++i)
            {
                const auto rect =
                    i < (int)chosen.size()
                        ? chosen[(size_t)i]
                        : Rectangle<float> (unit (random) * 44.0f - 2.0f, unit (random) * 34.0f - 2.0f,
                                            i % 3 == 0 ? unit (random) * 12.0f : 0.2f + unit (random) * 1.6f,
                                            i % 5 == 0 ? unit (random) * 0.9f : unit (random) * 30.0f);
                const auto colour = Colour::fromFloatRGBA (unit (random), unit (random), unit (random),
                                                           i % 7 == 0 ? 1.0f : unit (random));
                g.setColour (colour);
                g.fillRect (rect);
                canvas.fill (rect.transformedBy (AffineTransform::scale (scale)), colour.getPixelARGB());
            }
        }

        Image actual (Image::RGB, width, height, false, SoftwareImageType());
        canvas.paintInto (Image::BitmapData (actual, Image::BitmapData::writeOnly));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ (actual.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, firstRow + y).getARGB())
                    << "at " << x << ", " << y;
    }
}
