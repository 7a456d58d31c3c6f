#include "displays/GlitchWaveformViewer.h"

#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

using namespace juce;

static_assert (GlitchWaveformViewer::historySize == 1 << 16, "writePosition wraps as a 16-bit index");

namespace
{
const Colour background { 0xff090c0c };
const Colour halfScaleGuide { 0xff121e1e };
const Colour centreGuide { 0xff1a2e2e };
const Colour borderColour { 0xff1e2e2e };
const Colour dryColour { 0xff999999 };
const Colour wetLabelColour = Palette::accent;

// How many times over the traces must cover the interior before working it out on the canvas
// pays: at 200 %, with material growing louder, both ways cost the same at about 1.1.
constexpr float canvasWorthwhileCover = 1.1f;

const std::array<Colour, GlitchWaveformViewer::numWindows> windowColours {
    Colour (0xff00ffcc), Colour (0xff39ff14), Colour (0xffff6b35), Colour (0xffff00cc),
    Colour (0xff00ccff), Colour (0xffffff00), Colour (0xffff4444), Colour (0xff8844ff),
    Colour (0xff44ffff), Colour (0xff88ff44), Colour (0xffff8844), Colour (0xffff44aa),
    Colour (0xff4488ff), Colour (0xffffcc44), Colour (0xffcc44ff), Colour (0xff44ff88),
};

// Same result as Colour::withAlpha, without its debug assertion for values outside 0..1.
Colour withClampedAlpha (Colour colour, float alpha)
{
    return colour.withAlpha (jlimit (0.0f, 1.0f, alpha));
}

void fillBackground (Graphics& g, float w, float h)
{
    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
}

void strokeBorder (Graphics& g, float w, float h)
{
    g.setColour (borderColour);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 4.0f, 1.0f);
}

void drawLabel (Graphics& g, float w, float h, const char* text, Colour colour, Justification justification)
{
    g.setFont (monoFont (8.0f));
    g.setColour (colour);
    g.drawText (text, Rectangle<float> (5.0f, 3.0f, std::max (w - 10.0f, 0.0f), std::max (h - 6.0f, 0.0f)),
                justification, false);
}

// One vertical trace segment from the top of the column's range down by its length. A
// vertical line with flat ends is a rectangle, so it is filled as one: no path is built,
// nothing is allocated per column.
Rectangle<float> columnLine (float centreX, float y1, float y2, float thickness)
{
    const auto top = std::min (y1, y2);
    const auto length = std::max (std::abs (y1 - y2), 1.0f);
    return { centreX - thickness * 0.5f, top, thickness, length };
}

// The half-scale guides and then the centre guide, one row each across the whole width.
std::array<std::pair<int, Colour>, 3> guideRows (float h)
{
    const auto mid = h * 0.5f;
    const auto amp = h * 0.42f;
    return { { { (int) (mid - amp * 0.5f), halfScaleGuide },
               { (int) (mid + amp * 0.5f), halfScaleGuide },
               { (int) mid, centreGuide } } };
}
} // namespace

GlitchWaveformViewer::GlitchWaveformViewer() = default;

GlitchWaveformViewer::~GlitchWaveformViewer() = default;

void GlitchWaveformViewer::appendSamples (const float* wet, const float* dry, const std::uint8_t* windows,
                                          int numEntries) noexcept
{
    for (int i = 0; i < numEntries; ++i)
    {
        wetHistory[writePosition] = wet[i];
        dryHistory[writePosition] = dry[i];
        windowHistory[writePosition] = (std::uint8_t) (windows[i] & 15);
        ++writePosition;
    }
}

void GlitchWaveformViewer::setMix (float newMix) noexcept
{
    mix = newMix;
}

bool GlitchWaveformViewer::prepareLayers (Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale < 1.0f || ! approximatelyEqual (scale, std::round (scale)))
        return false;

    const Point<int> size (getWidth(), getHeight());
    if (size == layerSize && approximatelyEqual (scale, layerScale))
        return true;

    layerSize = size;
    layerScale = scale;

    // The corner radius of 4 and the 1-pixel border end within the first and last 5 rows.
    constexpr int capHeight = 5;
    capRows = std::min (capHeight, size.y);
    bottomCapStart = std::max (capRows, size.y - capHeight);

    const auto w = (float) size.x;
    const auto h = (float) size.y;

    const auto makeLayer = [scale] (Rectangle<int> area, const std::function<void (Graphics&)>& draw)
    {
        if (area.isEmpty())
            return Layer {};

        Image image (Image::ARGB, roundToInt ((float) area.getWidth() * scale),
                     roundToInt ((float) area.getHeight() * scale), true, SoftwareImageType());
        Graphics layer (image);
        layer.addTransform (AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        draw (layer);
        return Layer { image, area.getPosition() };
    };

    // The canvas is used from 200 % (see paintInterior).
    const auto deviceScale = roundToInt (scale);
    const Rectangle<int> deviceInterior (0, capRows * deviceScale, size.x * deviceScale,
                                         (bottomCapStart - capRows) * deviceScale);
    interior = {};
    if (deviceScale >= 2 && ! deviceInterior.isEmpty())
    {
        canvas.setBounds (deviceInterior, { 0, 0, size.x * deviceScale, size.y * deviceScale });
        for (auto y = deviceInterior.getY(); y < deviceInterior.getBottom(); ++y)
            canvas.setRowColour (y, background.getPixelARGB());
        for (const auto& [row, colour] : guideRows (h))
            for (auto y = row * deviceScale; y < (row + 1) * deviceScale; ++y)
                canvas.setRowColour (y, colour.getPixelARGB());
        interior = Image (Image::RGB, deviceInterior.getWidth(), deviceInterior.getHeight(), false,
                          SoftwareImageType());
    }

    const Rectangle<int> topCap (0, 0, size.x, capRows);
    const Rectangle<int> bottomCap (0, bottomCapStart, size.x, size.y - bottomCapStart);
    backgroundTop = makeLayer (topCap, [w, h] (Graphics& layer) { fillBackground (layer, w, h); });
    backgroundBottom = makeLayer (bottomCap, [w, h] (Graphics& layer) { fillBackground (layer, w, h); });
    borderTop = makeLayer (topCap, [w, h] (Graphics& layer) { strokeBorder (layer, w, h); });
    borderBottom = makeLayer (bottomCap, [w, h] (Graphics& layer) { strokeBorder (layer, w, h); });

    // The labels are drawn opaque here and faded by the mix when blitted; 8-point text from
    // y = 3 fits in the top 16 rows, and three letters from either side in 48 columns.
    const auto labelRows = std::min (size.y, 16);
    const auto labelColumns = std::min (size.x, 48);
    dryLabel = makeLayer ({ 0, 0, labelColumns, labelRows },
                          [w, h] (Graphics& layer)
                          { drawLabel (layer, w, h, "DRY", dryColour, Justification::topLeft); });
    wetLabel = makeLayer ({ size.x - labelColumns, 0, labelColumns, labelRows },
                          [w, h] (Graphics& layer)
                          { drawLabel (layer, w, h, "WET", wetLabelColour, Justification::topRight); });
    return true;
}

void GlitchWaveformViewer::drawLayer (Graphics& g, const Layer& layer, float opacity) const
{
    if (! layer.image.isValid())
        return;

    g.setOpacity (opacity);
    g.drawImageTransformed (layer.image, AffineTransform::scale (1.0f / layerScale)
                                             .translated ((float) layer.origin.x, (float) layer.origin.y));
}

void GlitchWaveformViewer::measureColumns()
{
    const auto width = getWidth();
    const auto h = (float) getHeight();
    const auto mid = h * 0.5f;
    const auto amp = h * 0.42f;
    const auto toY = [mid, amp, h] (float value) { return jlimit (0.0f, h, mid - amp * value); };

    columns.resize ((size_t) width); // already this size after the first paint at this width
    for (int i = 0; i < width; ++i)
    {
        // Oldest samples on the left; each column shares its last sample with the next one.
        const auto first = (int) (((std::int64_t) i * historySize) / width);
        const auto last = std::min ((int) (((std::int64_t) (i + 1) * historySize) / width), historySize - 1);

        float dryMin = 0.0f, dryMax = 0.0f, wetMin = 0.0f, wetMax = 0.0f;
        std::array<int, numWindows> counts {};
        auto slot = (std::uint16_t) (writePosition + first);

        for (int offset = first; offset <= last; ++offset, ++slot)
        {
            const auto dry = dryHistory[slot];
            const auto wet = wetHistory[slot];
            dryMin = std::min (dryMin, dry);
            dryMax = std::max (dryMax, dry);
            wetMin = std::min (wetMin, wet);
            wetMax = std::max (wetMax, wet);
            ++counts[windowHistory[slot]];
        }

        // Strictly greater, scanning upwards: a tie keeps the lower window.
        size_t window = 0;
        for (size_t k = 1; k < counts.size(); ++k)
            if (counts[k] > counts[window])
                window = k;

        const auto centreX = (float) i + 0.5f;
        columns[(size_t) i] = { columnLine (centreX, toY (dryMax), toY (dryMin), 1.2f),
                                columnLine (centreX, toY (wetMax), toY (wetMin), 1.5f), window };
    }
}

// The interior between the caps is worked out on the canvas and copied in as one image; the
// parts of traces that reach into the caps are drawn by the renderer, clipped to the caps.
// That pays for every pixel of the interior twice (worked out, then copied), where the
// renderer pays for each pixel of each trace, so it is done only when the traces cover the
// interior over and over (canvasWorthwhileCover), and only from 200 %: at 100 % a column's
// trace edges are as many as its rows, and the renderer is as quick even with busy traces.
// False, having drawn nothing, otherwise, or when a guide lies in a cap (a display a few
// pixels high).
bool GlitchWaveformViewer::paintInterior (Graphics& g, Colour dryTrace,
                                          const std::array<Colour, numWindows>& wetTraces)
{
    const auto guides = guideRows ((float) getHeight());
    const auto guidesInside = std::all_of (guides.begin(), guides.end(), [this] (const auto& guide)
                                           { return guide.first >= capRows && guide.first < bottomCapStart; });
    if (! interior.isValid() || ! guidesInside)
        return false;

    const auto tracePixels = [scale = layerScale] (Rectangle<float> line)
    { return (line.getWidth() * scale + 1.0f) * (line.getHeight() * scale + 1.0f); };
    auto blended = 0.0f;
    for (const auto& column : columns)
        blended += tracePixels (column.dry) + tracePixels (column.wet);
    if (blended < canvasWorthwhileCover * (float) (interior.getWidth() * interior.getHeight()))
        return false;

    // At a whole-pixel scale the component's device pixels are its own, scaled.
    const auto toDevice = AffineTransform::scale (layerScale);
    const auto dryPixel = dryTrace.getPixelARGB();
    canvas.clear();
    for (const auto& column : columns)
    {
        canvas.fill (column.dry.transformedBy (toDevice), dryPixel);
        canvas.fill (column.wet.transformedBy (toDevice), wetTraces[column.window].getPixelARGB());
    }
    canvas.paintInto (Image::BitmapData (interior, Image::BitmapData::writeOnly));
    drawLayer (g, { interior, { 0, capRows } }, 1.0f);

    for (const auto& cap : { Rectangle<int> (0, 0, getWidth(), capRows),
                             Rectangle<int> (0, bottomCapStart, getWidth(), getHeight() - bottomCapStart) })
    {
        const auto reaches = [&cap] (Rectangle<float> line)
        { return line.getY() < (float) cap.getBottom() && line.getBottom() > (float) cap.getY(); };
        const auto anyReaches = std::any_of (columns.begin(), columns.end(), [&reaches] (const Column& column)
                                             { return reaches (column.dry) || reaches (column.wet); });
        if (cap.isEmpty() || ! anyReaches)
            continue;

        const Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cap);
        for (const auto& column : columns)
        {
            if (reaches (column.dry))
            {
                g.setColour (dryTrace);
                g.fillRect (column.dry);
            }
            if (reaches (column.wet))
            {
                g.setColour (wetTraces[column.window]);
                g.fillRect (column.wet);
            }
        }
    }
    return true;
}

void GlitchWaveformViewer::paint (Graphics& g)
{
    // With no width or height nothing is visible: the background and guides need both.
    const auto width = getWidth();
    if (width <= 0 || getHeight() <= 0)
        return;

    const auto useLayers = prepareLayers (g);
    const auto w = (float) width;
    const auto h = (float) getHeight();

    const auto dryAlpha = std::max (1.0f - mix, 0.12f) * 0.8f;
    const auto wetAlpha = std::max (mix, 0.12f) * 0.88f;
    const auto dryTraceColour = withClampedAlpha (dryColour, dryAlpha);

    std::array<Colour, numWindows> wetTraceColours;
    for (size_t k = 0; k < wetTraceColours.size(); ++k)
        wetTraceColours[k] = withClampedAlpha (windowColours[k], wetAlpha);

    measureColumns();

    if (useLayers)
    {
        drawLayer (g, backgroundTop, 1.0f);
        drawLayer (g, backgroundBottom, 1.0f);
    }

    if (! (useLayers && paintInterior (g, dryTraceColour, wetTraceColours)))
    {
        if (useLayers)
        {
            g.setColour (background);
            g.fillRect (0, capRows, width, bottomCapStart - capRows);
        }
        else
        {
            fillBackground (g, w, h);
        }

        for (const auto& [row, colour] : guideRows (h))
        {
            g.setColour (colour);
            g.fillRect (0, row, width, 1);
        }

        for (const auto& column : columns)
        {
            g.setColour (dryTraceColour);
            g.fillRect (column.dry);
            g.setColour (wetTraceColours[column.window]);
            g.fillRect (column.wet);
        }
    }

    const auto dryLabelAlpha = jlimit (0.0f, 1.0f, dryAlpha + 0.1f);
    const auto wetLabelAlpha = jlimit (0.0f, 1.0f, wetAlpha + 0.1f);

    if (useLayers)
    {
        drawLayer (g, borderTop, 1.0f);
        drawLayer (g, borderBottom, 1.0f);
        g.setColour (borderColour); // the straight sides cover exactly the outermost pixel columns
        g.fillRect (0, capRows, 1, bottomCapStart - capRows);
        g.fillRect (width - 1, capRows, 1, bottomCapStart - capRows);
        drawLayer (g, dryLabel, dryLabelAlpha);
        drawLayer (g, wetLabel, wetLabelAlpha);
    }
    else
    {
        strokeBorder (g, w, h);
        drawLabel (g, w, h, "DRY", dryColour.withAlpha (dryLabelAlpha), Justification::topLeft);
        drawLabel (g, w, h, "WET", wetLabelColour.withAlpha (wetLabelAlpha), Justification::topRight);
    }
}
