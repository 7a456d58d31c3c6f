#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A block of device pixels that starts as opaque rows of colour, over which rectangles of
// solid colour are blended exactly as the framework's software renderer fills them through
// one clip rectangle: the same anti-aliased edges (coverage in 256ths of a pixel), the same
// blends, in the same order. The fills are kept as runs down each pixel column. A column is
// then worked out in stretches of rows that every run covers alike, so a stretch costs one
// blend per run however tall it is, and every pixel is written once.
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

    // Writes the area's pixels into an ARGB image of the area's size.
    void paintInto (const juce::Image::BitmapData& image);

private:
    struct Run
    {
        int column, start, end; // in the area: rows start .. end - 1
        juce::PixelARGB source; // premultiplied, blended in fully
    };

    void addRun (int x, int startY, int endY, juce::PixelARGB source);
    void findRowChanges() noexcept;
    void sortRunsByColumn();

    juce::Rectangle<int> area, clip;
    std::vector<juce::PixelARGB> rowColours;
    std::vector<int> nextChange; // for each row, the next row of another colour (or the area's height)
    std::vector<Run> runs, columnRuns;
    std::vector<int> columnStarts; // columnRuns[columnStarts[x] .. columnStarts[x + 1]) lie in column x
};
