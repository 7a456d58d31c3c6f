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
    stretchStarts.assign ((size_t)area.getHeight() + 1, 0);
    rowPixels.assign ((size_t)area.getWidth(), PixelARGB());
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
    spans.clear();
}

void TraceCanvas::addSpan (int x, std::array<int, 4> rows, std::array<PixelARGB, 3> sources)
{
    if (x < area.getX() || x >= area.getRight())
        return;

    for (auto& row : rows)
        row = std::clamp (row - area.getY(), 0, area.getHeight());
    if (rows[0] < rows[3])
        spans.push_back ({x - area.getX(), rows, sources});
}

// The renderer's way through a rectangle clipped to one clip rectangle, pixel for pixel. In
// each column the rectangle covers a top edge row, a middle and a bottom edge row, one after
// the other, each of them possibly empty.
void TraceCanvas::fill (Rectangle<float> deviceArea, PixelARGB colour)
{
    const Coverage f (deviceArea);
    if (!(f.totalBottom > clip.getY() && f.totalTop < clip.getBottom() && f.totalRight > clip.getX() &&
          f.totalLeft < clip.getRight()))
        return;

    const auto hasTop = f.topAlpha != 0 && f.totalTop >= clip.getY();
    const auto hasBottom = f.bottomAlpha != 0 && f.bottom < clip.getBottom();
    const auto middleTop = std::max (clip.getY(), f.top);
    const auto middleBottom = std::max (middleTop, std::min (f.bottom, clip.getBottom()));
    jassert (!hasTop || middleTop == f.totalTop + 1);
    jassert (!hasBottom || middleBottom == f.bottom);
    const std::array<int, 4> rows{hasTop ? f.totalTop : middleTop, middleTop, middleBottom,
                                  hasBottom ? f.bottom + 1 : middleBottom};

    if (f.isOnePixelWide())
    {
        addSpan (f.left, rows, {scaledBy (colour, f.topAlpha), colour, scaledBy (colour, f.bottomAlpha)});
        return;
    }

    // A side edge blends its corners as single pixels, and its middle as single pixels too
    // when only one row of it is inside the clip.
    const auto side = [&] (int x, int alpha)
    {
        addSpan (x, rows,
                 {scaledBy (colour, (f.topAlpha * alpha) >> 8),
                  middleBottom - middleTop == 1 ? scaledBy (colour, alpha) : multipliedBy (colour, alpha),
                  scaledBy (colour, (f.bottomAlpha * alpha) >> 8)});
    };

    if (f.leftAlpha != 0 && f.totalLeft >= clip.getX())
        side (f.totalLeft, f.leftAlpha);

    const std::array<PixelARGB, 3> inner{multipliedBy (colour, f.topAlpha), colour,
                                         multipliedBy (colour, f.bottomAlpha)};
    for (auto x = std::max (f.left, clip.getX()); x < std::min (f.right, clip.getRight()); ++x)
        addSpan (x, rows, inner);

    if (f.rightAlpha != 0 && f.right < clip.getRight())
        side (f.right, f.rightAlpha);
}

// Stable, so that each column's spans stay in the order they were filled.
void TraceCanvas::sortSpansByColumn()
{
    std::fill (columnStarts.begin(), columnStarts.end(), 0);
    for (const auto& span : spans)
        ++columnStarts[(size_t)span.column + 1];
    for (size_t x = 1; x < columnStarts.size(); ++x)
        columnStarts[x] += columnStarts[x - 1];

    // Each column's start moves along as its spans are placed, ending at the next column's
    // start; shifting them back by one column restores the starts.
    columnSpans.resize (spans.size());
    for (const auto& span : spans)
        columnSpans[(size_t)columnStarts[(size_t)span.column]++] = span;
    std::copy_backward (columnStarts.begin(), columnStarts.end() - 1, columnStarts.end());
    columnStarts.front() = 0;
}

void TraceCanvas::paintInto (const Image::BitmapData& image)
{
    jassert (image.pixelFormat == Image::ARGB && image.width == area.getWidth() && image.height == area.getHeight());
    findRowChanges();
    sortSpansByColumn();

    // Down each column, the stretches of rows that the same parts of spans cover and that start
    // with the same colour: a stretch ends where the row colour changes or a part starts or ends.
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    stretches.clear();
    for (int x = 0; x < width; ++x)
    {
        const auto* first = columnSpans.data() + columnStarts[(size_t)x];
        const auto* last = columnSpans.data() + columnStarts[(size_t)x + 1];
        for (int y = 0; y < height;)
        {
            auto end = nextChange[(size_t)y];
            auto colour = rowColours[(size_t)y];
            for (const auto* span = first; span != last; ++span)
            {
                const auto& rows = span->rows;
                if (y < rows[0])
                {
                    end = std::min (end, rows[0]);
                    continue;
                }
                const auto part = y < rows[1] ? 0 : y < rows[2] ? 1 : y < rows[3] ? 2 : 3;
                if (part == 3)
                    continue;
                colour.blend (span->sources[(size_t)part]);
                end = std::min (end, rows[(size_t)part + 1]);
            }
            stretches.push_back ({y, x, colour});
            y = end;
        }
    }

    // Then row by row, so that the pixels are written in the order they lie: each row is the
    // one above it with the stretches that start on it.
    std::fill (stretchStarts.begin(), stretchStarts.end(), 0);
    for (const auto& stretch : stretches)
        ++stretchStarts[(size_t)stretch.row + 1];
    for (size_t y = 1; y < stretchStarts.size(); ++y)
        stretchStarts[y] += stretchStarts[y - 1];
    rowStretches.resize (stretches.size());
    for (const auto& stretch : stretches)
        rowStretches[(size_t)stretchStarts[(size_t)stretch.row]++] = stretch;

    auto begin = 0;
    for (int y = 0; y < height; ++y)
    {
        const auto end = stretchStarts[(size_t)y];
        for (auto k = begin; k < end; ++k)
            rowPixels[(size_t)rowStretches[(size_t)k].column] = rowStretches[(size_t)k].colour;
        begin = end;
        std::copy (rowPixels.begin(), rowPixels.end(), reinterpret_cast<PixelARGB*> (image.getLinePointer (y)));
    }
}
