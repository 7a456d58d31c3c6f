#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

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
    // The parts that only change with the size or the display scale (background, guides,
    // border, label glyphs) are drawn once into images and blitted, so a paint allocates nothing.
    void prepareLayers (juce::Graphics&);
    void drawLayer (juce::Graphics&, const juce::Image&) const;

    std::array<float, historySize> wetHistory {};
    std::array<float, historySize> dryHistory {};
    std::array<std::uint8_t, historySize> windowHistory {};
    std::uint16_t writePosition = 0; // wraps with the ring; also the oldest sample
    float mix = 0.5f;

    juce::Image underlay, border, dryLabel, wetLabel;
    juce::Point<int> layerSize;
    float layerScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchWaveformViewer)
};
