#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// A block of device pixels that starts as opaque rows of colour, over which rectangles of
// solid colour are blended exactly as the framework's software renderer fills them through
// one clip rectangle: the same anti-aliased edges (coverage in 256ths of a pixel), the same
// blends, in the same order. The fills are kept as spans down each pixel column. A column is
// then worked out in stretches of rows that every span covers alike, so a stretch costs one
// blend per span however tall it is, and the rows are then written out whole.
class TraceCanvas
{
public:
    // area: the device pixels the canvas holds; clip: the rectangle the renderer clips each
    // fill to, which contains the area. The clip matters beyond the area: the renderer blends
    // a rectangle's side edges differently when only one of its rows lies inside the clip.
    void setBounds (juce::Rectangle<int> area, juce::Rectangle<int> clip);

    // The opaque colour of device row y (inside the area) before anything is filled.
    void setRowColour (int y, juce::PixelARGB colour);

    // Forgets the fills, keeping the rows' colours.
    void clear() noexcept;

    // Blends a rectangle in device coordinates over what was filled before it.
    void fill (juce::Rectangle<float> deviceArea, juce::PixelARGB colour);

    // Writes the area's pixels into an RGB image of the area's size: they are opaque, and an
    // RGB image is copied into any other by setting its pixels rather than blending them.
    void paintInto (const juce::Image::BitmapData& image);

private:
    // A rectangle in one column: its top edge in rows[0] .. rows[1], its middle in rows[1] ..
    // rows[2] and its bottom edge in rows[2] .. rows[3] (rows of the area), each part blended
    // with its premultiplied source.
    struct Span
    {
        int column;
        std::array<int, 4> rows;
        std::array<juce::PixelARGB, 3> sources;
    };

    // Rows of a column, from row down to the next stretch, that come out in one colour.
    struct Stretch
    {
        int row, column;
        juce::PixelARGB colour;
    };

    void addSpan (int x, std::array<int, 4> rows, std::array<juce::PixelARGB, 3> sources);
    void findRowChanges() noexcept;

    juce::Rectangle<int> area, clip;
    std::vector<juce::PixelARGB> rowColours;
    std::vector<int> nextChange; // for each row, the next row of another colour (or the area's height)
    std::vector<Span> spans, columnSpans;
    std::vector<int> columnStarts; // columnSpans[columnStarts[x] .. columnStarts[x + 1]) lie in column x
    std::vector<Stretch> stretches, rowStretches;
    std::vector<int> stretchStarts;         // rowStretches[stretchStarts[y] .. stretchStarts[y + 1]) start on row y
    std::vector<juce::PixelRGB> rowPixels;  // the row being written
};
