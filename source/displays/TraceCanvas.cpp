#include "displays/TraceCanvas.h"

#include <algorithm>
#include <numeric>

using namespace juce;

namespace
{
// One axis of a rectangle as the renderer rasterises it, from its two edges in 256ths of a
// pixel: the pixels wholly inside (start .. end), all the pixels it touches (totalStart ..
// totalEnd), and the coverage out of 256 of the partly covered pixel at either end. When both
// edges lie in one pixel, that pixel is the start's, with all of the coverage.
struct AxisCoverage
{
    AxisCoverage (float low, float high) noexcept
    {
        const auto first = roundToInt (256.0f * low);
        const auto last = roundToInt (256.0f * high);
        totalStart = first >> 8;
        if (totalStart == (last >> 8))
        {
            startAlpha = last - first;
            totalEnd = end = start = totalStart + 1;
        }
        else
        {
            const auto whole = (first & 255) == 0;
            startAlpha = whole ? 0 : 255 - (first & 255);
            start = whole ? totalStart : totalStart + 1;
            endAlpha = last & 255;
            end = last >> 8;
            totalEnd = end + (endAlpha != 0 ? 1 : 0);
        }
    }

    int start = 0, end = 0, totalStart = 0, totalEnd = 0, startAlpha = 0, endAlpha = 0;
};

struct Coverage
{
    explicit Coverage (Rectangle<float> r) noexcept
        : x (r.getX(), r.getRight())
        , y (r.getY(), r.getBottom())
    {
    }

    bool isOnePixelWide() const noexcept { return x.end - x.start == 1 && x.startAlpha + x.endAlpha == 0; }

    AxisCoverage x, y;
};

// Sorts items into buckets by key (0 .. starts.size() - 2), keeping their order within each
// bucket: afterwards sorted[starts[k] .. starts[k + 1]) is bucket k.
template <typename Item, typename Key>
void sortIntoBuckets (const std::vector<Item>& items, Key key, std::vector<int>& starts, std::vector<Item>& sorted)
{
    std::fill (starts.begin(), starts.end(), 0);
    for (const auto& item : items)
        ++starts[(size_t)key (item) + 1];
    std::partial_sum (starts.begin(), starts.end(), starts.begin());

    // Each bucket's start moves along as its items are placed, ending at the next bucket's
    // start; shifting the starts back by one bucket restores them.
    sorted.resize (items.size());
    for (const auto& item : items)
        sorted[(size_t)starts[(size_t)key (item)]++] = item;
    std::copy_backward (starts.begin(), starts.end() - 1, starts.end());
    starts.front() = 0;
}

// The renderer blends a single edge pixel with the coverage as an extra alpha, which is the
// same as blending in what that blend leaves over nothing ...
PixelARGB scaledBy (PixelARGB colour, int alpha) noexcept
{
    PixelARGB source (0, 0, 0, 0);
    source.blend (colour, (uint32)alpha);
    return source;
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
    rowPixels.assign ((size_t)area.getWidth(), PixelRGB());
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
    if (!(f.y.totalEnd > clip.getY() && f.y.totalStart < clip.getBottom() && f.x.totalEnd > clip.getX() &&
          f.x.totalStart < clip.getRight()))
        return;

    const auto hasTop = f.y.startAlpha != 0 && f.y.totalStart >= clip.getY();
    const auto hasBottom = f.y.endAlpha != 0 && f.y.end < clip.getBottom();
    const auto middleTop = std::max (clip.getY(), f.y.start);
    const auto middleBottom = std::max (middleTop, std::min (f.y.end, clip.getBottom()));
    jassert (!hasTop || middleTop == f.y.totalStart + 1);
    jassert (!hasBottom || middleBottom == f.y.end);
    const std::array<int, 4> rows{hasTop ? f.y.totalStart : middleTop, middleTop, middleBottom,
                                  hasBottom ? f.y.end + 1 : middleBottom};

    if (f.isOnePixelWide())
    {
        addSpan (f.x.start, rows, {scaledBy (colour, f.y.startAlpha), colour, scaledBy (colour, f.y.endAlpha)});
        return;
    }

    // A side edge blends its corners as single pixels, and its middle as single pixels too
    // when only one row of it is inside the clip.
    const auto side = [&] (int x, int alpha)
    {
        addSpan (x, rows,
                 {scaledBy (colour, (f.y.startAlpha * alpha) >> 8),
                  middleBottom - middleTop == 1 ? scaledBy (colour, alpha) : multipliedBy (colour, alpha),
                  scaledBy (colour, (f.y.endAlpha * alpha) >> 8)});
    };

    if (f.x.startAlpha != 0 && f.x.totalStart >= clip.getX())
        side (f.x.totalStart, f.x.startAlpha);

    const std::array<PixelARGB, 3> inner{multipliedBy (colour, f.y.startAlpha), colour,
                                         multipliedBy (colour, f.y.endAlpha)};
    for (auto x = std::max (f.x.start, clip.getX()); x < std::min (f.x.end, clip.getRight()); ++x)
        addSpan (x, rows, inner);

    if (f.x.endAlpha != 0 && f.x.end < clip.getRight())
        side (f.x.end, f.x.endAlpha);
}

void TraceCanvas::paintInto (const Image::BitmapData& image)
{
    jassert (image.pixelFormat == Image::RGB && image.pixelStride == (int)sizeof (PixelRGB));
    jassert (image.width == area.getWidth() && image.height == area.getHeight());
    findRowChanges();
    sortIntoBuckets (
        spans, [] (const Span& span) { return span.column; }, columnStarts, columnSpans);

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
    sortIntoBuckets (
        stretches, [] (const Stretch& stretch) { return stretch.row; }, stretchStarts, rowStretches);
    for (int y = 0; y < height; ++y)
    {
        for (auto k = stretchStarts[(size_t)y]; k < stretchStarts[(size_t)y + 1]; ++k)
            rowPixels[(size_t)rowStretches[(size_t)k].column].set (rowStretches[(size_t)k].colour);
        std::copy (rowPixels.begin(), rowPixels.end(), reinterpret_cast<PixelRGB*> (image.getLinePointer (y)));
    }
}
