#include "displays/TraceCanvas.h"

#include <algorithm>

using namespace juce;

namespace
{
// A rectangle as the renderer rasterises it, with its edges in 256ths of a pixel: the solid
// centre (left .. right, top .. bottom), the whole area with its partly covered edges
// (total...), and each edge's coverage out of 256.
struct Coverage
{
    explicit Coverage (Rectangle<float> r)
        : left (roundToInt (256.0f * r.getX()))
        , top (roundToInt (256.0f * r.getY()))
        , right (roundToInt (256.0f * r.getRight()))
        , bottom (roundToInt (256.0f * r.getBottom()))
    {
        if ((top >> 8) == (bottom >> 8))
        {
            topAlpha = bottom - top;
            totalTop = top >> 8;
            totalBottom = bottom = top = totalTop + 1;
        }
        else
        {
            const auto whole = (top & 255) == 0;
            topAlpha = whole ? 0 : 255 - (top & 255);
            totalTop = top >> 8;
            top = whole ? totalTop : totalTop + 1;
            bottomAlpha = bottom & 255;
            bottom >>= 8;
            totalBottom = bottom + (bottomAlpha != 0 ? 1 : 0);
        }

        if ((left >> 8) == (right >> 8))
        {
            leftAlpha = right - left;
            totalLeft = left >> 8;
            totalRight = right = left = totalLeft + 1;
        }
        else
        {
            const auto whole = (left & 255) == 0;
            leftAlpha = whole ? 0 : 255 - (left & 255);
            totalLeft = left >> 8;
            left = whole ? totalLeft : totalLeft + 1;
            rightAlpha = right & 255;
            right >>= 8;
            totalRight = right + (rightAlpha != 0 ? 1 : 0);
        }
    }

    bool isOnePixelWide() const noexcept { return right - left == 1 && leftAlpha + rightAlpha == 0; }

    int left, top, right, bottom;
    int totalLeft = 0, totalTop = 0, totalRight = 0, totalBottom = 0;
    int leftAlpha = 0, topAlpha = 0, rightAlpha = 0, bottomAlpha = 0;
};

// The renderer blends a single edge pixel with the coverage as an extra alpha, which scales
// each component by alpha / 256 ...
PixelARGB scaledBy (PixelARGB colour, int alpha) noexcept
{
    const auto scale = [alpha] (uint8 component) { return (uint8)((alpha * component) >> 8); };
    return {scale (colour.getAlpha()), scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue())};
}

// ... and runs of edge pixels with the colour's alpha multiplied, by (alpha + 1) / 256.
PixelARGB multipliedBy (PixelARGB colour, int alpha) noexcept
{
    colour.multiplyAlpha (alpha);
    return colour;
}
} // namespace

void TraceCanvas::setBounds (Rectangle<int> newArea, Rectangle<int> newClip)
{
    jassert (newClip.contains (newArea));
    area = newArea;
    clip = newClip;
    rowColours.assign ((size_t)area.getHeight(), PixelARGB());
    nextChange.assign ((size_t)area.getHeight(), area.getHeight());
    columnStarts.assign ((size_t)area.getWidth() + 1, 0);
    clear();
}

void TraceCanvas::setRowColour (int y, PixelARGB colour)
{
    const auto row = y - area.getY();
    if (row < 0 || row >= area.getHeight())
        return;

    rowColours[(size_t)row] = colour;
}

void TraceCanvas::findRowChanges() noexcept
{
    const auto height = area.getHeight();
    for (auto row = height - 1; row >= 0; --row)
    {
        const auto next = row + 1;
        const auto same =
            next < height && rowColours[(size_t)next].getNativeARGB() == rowColours[(size_t)row].getNativeARGB();
        nextChange[(size_t)row] = same ? nextChange[(size_t)next] : next;
    }
}

void TraceCanvas::clear() noexcept
{
    runs.clear();
}

void TraceCanvas::addRun (int x, int startY, int endY, PixelARGB source)
{
    const auto start = std::max (startY - area.getY(), 0);
    const auto end = std::min (endY - area.getY(), area.getHeight());
    if (x >= area.getX() && x < area.getRight() && start < end)
        runs.push_back ({x - area.getX(), start, end, source});
}

// The renderer's way through a rectangle clipped to one clip rectangle, pixel for pixel.
void TraceCanvas::fill (Rectangle<float> deviceArea, PixelARGB colour)
{
    const Coverage f (deviceArea);
    if (!(f.totalBottom > clip.getY() && f.totalTop < clip.getBottom() && f.totalRight > clip.getX() &&
          f.totalLeft < clip.getRight()))
        return;

    const auto hasTop = f.topAlpha != 0 && f.totalTop >= clip.getY();
    const auto hasBottom = f.bottomAlpha != 0 && f.bottom < clip.getBottom();
    const auto middleTop = std::max (clip.getY(), f.top);
    const auto middleBottom = std::min (f.bottom, clip.getBottom());

    if (f.isOnePixelWide())
    {
        if (hasTop)
            addRun (f.left, f.totalTop, f.totalTop + 1, scaledBy (colour, f.topAlpha));
        addRun (f.left, middleTop, middleBottom, colour);
        if (hasBottom)
            addRun (f.left, f.bottom, f.bottom + 1, scaledBy (colour, f.bottomAlpha));
        return;
    }

    // A side edge: its corners as single pixels; its middle as single pixels too when only
    // one row of it is inside the clip, otherwise as a run.
    const auto side = [&] (int x, int alpha)
    {
        if (hasTop)
            addRun (x, f.totalTop, f.totalTop + 1, scaledBy (colour, (f.topAlpha * alpha) >> 8));
        addRun (x, middleTop, middleBottom,
                middleBottom - middleTop == 1 ? scaledBy (colour, alpha) : multipliedBy (colour, alpha));
        if (hasBottom)
            addRun (x, f.bottom, f.bottom + 1, scaledBy (colour, (f.bottomAlpha * alpha) >> 8));
    };

    if (f.leftAlpha != 0 && f.totalLeft >= clip.getX())
        side (f.totalLeft, f.leftAlpha);

    const auto topEdge = multipliedBy (colour, f.topAlpha);
    const auto bottomEdge = multipliedBy (colour, f.bottomAlpha);
    for (auto x = std::max (f.left, clip.getX()); x < std::min (f.right, clip.getRight()); ++x)
    {
        if (hasTop)
            addRun (x, f.totalTop, f.totalTop + 1, topEdge);
        addRun (x, middleTop, middleBottom, colour);
        if (hasBottom)
            addRun (x, f.bottom, f.bottom + 1, bottomEdge);
    }

    if (f.rightAlpha != 0 && f.right < clip.getRight())
        side (f.right, f.rightAlpha);
}

// Stable, so that each column's runs stay in the order they were filled.
void TraceCanvas::sortRunsByColumn()
{
    std::fill (columnStarts.begin(), columnStarts.end(), 0);
    for (const auto& run : runs)
        ++columnStarts[(size_t)run.column + 1];
    for (size_t x = 1; x < columnStarts.size(); ++x)
        columnStarts[x] += columnStarts[x - 1];

    // Each column's start moves along as its runs are placed, ending at the next column's
    // start; shifting them back by one column restores the starts.
    columnRuns.resize (runs.size());
    for (const auto& run : runs)
        columnRuns[(size_t)columnStarts[(size_t)run.column]++] = run;
    std::copy_backward (columnStarts.begin(), columnStarts.end() - 1, columnStarts.end());
    columnStarts.front() = 0;
}

void TraceCanvas::paintInto (const Image::BitmapData& image)
{
    jassert (image.pixelFormat == Image::ARGB && image.width == area.getWidth() && image.height == area.getHeight());
    findRowChanges();
    sortRunsByColumn();

    const auto height = area.getHeight();
    for (int x = 0; x < area.getWidth(); ++x)
    {
        const auto* first = columnRuns.data() + columnStarts[(size_t)x];
        const auto* last = columnRuns.data() + columnStarts[(size_t)x + 1];
        auto* pixel = image.getPixelPointer (x, 0);

        for (int y = 0; y < height;)
        {
            // The stretch from y ends where the row colour changes or a run starts or ends.
            auto end = nextChange[(size_t)y];
            auto colour = rowColours[(size_t)y];
            for (const auto* run = first; run != last; ++run)
            {
                if (run->end <= y)
                    continue;
                if (run->start > y)
                {
                    end = std::min (end, run->start);
                    continue;
                }
                colour.blend (run->source);
                end = std::min (end, run->end);
            }

            for (; y < end; ++y, pixel += image.lineStride)
                reinterpret_cast<PixelARGB*> (pixel)->set (colour);
        }
    }
}
