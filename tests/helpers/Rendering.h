#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>

// Offscreen pictures for drawing tests: software-rendered into a transparent ARGB image, so
// a pixel that only one layer touches reads back as that layer's colour whatever its coverage.
namespace rendering
{
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                           float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

// The component's own paint at its current size; a 0-wide component still gets a 1-pixel image.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return render (component.getWidth(), component.getHeight(), [&] (juce::Graphics& g) { component.paint (g); },
                   scale);
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

// Same red, green and blue within tolerance per channel; alpha is not compared.
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// True when some visible pixel within one pixel of p is closer to colour than to any of others:
// robust against anti-aliasing for lines that do not sit on the pixel grid.
inline bool showsAround (const juce::Image& image, juce::Point<float> p, juce::Colour colour,
                         std::initializer_list<juce::Colour> others)
{
    const auto cx = (int) std::floor (p.x);
    const auto cy = (int) std::floor (p.y);

    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
        {
            if (! image.getBounds().contains (x, y))
                continue;

            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() < 64)
                continue;

            auto closest = true;
            for (auto other : others)
                closest = closest && distance (pixel, colour) < distance (pixel, other);

            if (closest)
                return true;
        }

    return false;
}

inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    auto count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Bounding box of the pixels in area that the predicate accepts; empty when none does.
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area,
                                       const std::function<bool (juce::Colour)>& predicate)
{
    auto left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }

    return left > right ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

inline bool visible (juce::Colour c)
{
    return c.getAlpha() > 0;
}

// Highest value of one channel (0 red, 1 green, 2 blue) over the area: the fully covered
// pixels of a text show its colour at their full alpha.
inline int brightest (const juce::Image& image, juce::Rectangle<int> area, int channel)
{
    auto best = 0;
    countPixels (image, area,
                 [&] (juce::Colour c)
                 {
                     best = std::max (best, (int) (channel == 0 ? c.getRed() : channel == 1 ? c.getGreen() : c.getBlue()));
                     return false;
                 });
    return best;
}
} // namespace rendering

// Readable colours in assertion messages.
namespace juce
{
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce
