#pragma once

#include "displays/TraceCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// Scrolling min/max picture of the last 65536 samples of channel 0: the engine's input in
// grey under its output, which is coloured by the window that was playing. The editor's
// timer feeds it and repaints it; it never touches the processor itself.
class GlitchWaveformViewer : public juce::Component
{
public:
    static constexpr int historySize = 65536;
    static constexpr int numWindows = 16;

    GlitchWaveformViewer();
    ~GlitchWaveformViewer() override;

    // Appends numEntries feed entries in feed order: wet[i], dry[i] and windows[i] describe
    // the same sample. Does not repaint.
    void appendSamples (const float* wet, const float* dry, const std::uint8_t* windows, int numEntries) noexcept;

    // Dry/wet balance for the trace brightness; the caller clamps it to 0..1.
    void setMix (float newMix) noexcept;

    void paint (juce::Graphics&) override;

private:
    // What only changes with the size or the display scale is drawn once into small images
    // and blitted at whole-pixel scales: the rounded ends of the background and of the
    // border, and the label glyphs. The rest is plain rectangles, so such a paint builds no
    // paths and no text. At fractional scales the blits would land between pixels, so those
    // parts are drawn directly instead.
    struct Layer
    {
        juce::Image image;
        juce::Point<int> origin;
    };

    // One column of the picture: its two traces, each a vertical line with flat ends, and
    // the window colouring the wet one.
    struct Column
    {
        juce::Rectangle<float> dry, wet;
        std::size_t window = 0;
    };

    bool prepareLayers (juce::Graphics&);
    void drawLayer (juce::Graphics&, const Layer&, float opacity) const;
    void measureColumns();
    bool paintInterior (juce::Graphics&, juce::Colour dryTrace, const std::array<juce::Colour, numWindows>& wetTraces);

    std::array<float, historySize> wetHistory {};
    std::array<float, historySize> dryHistory {};
    std::array<std::uint8_t, historySize> windowHistory {};
    std::uint16_t writePosition = 0; // wraps with the ring; also the oldest sample
    float mix = 0.5f;

    Layer backgroundTop, backgroundBottom, borderTop, borderBottom, dryLabel, wetLabel;
    // Between the caps, from 200 % and when the traces are busy, the background, the guides
    // and the traces are worked out on the canvas, the traces blended as the renderer would,
    // and the result is copied in as one image.
    TraceCanvas canvas;
    juce::Image interior;
    std::vector<Column> columns;
    juce::Point<int> layerSize;
    float layerScale = 0.0f;
    int capRows = 0, bottomCapStart = 0; // rows 0 .. capRows and bottomCapStart .. height hold the caps

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchWaveformViewer)
};
