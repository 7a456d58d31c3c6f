#pragma once

#include "engine/SegmentDisplayState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The strip of recording windows: channel 0 ("L") in the top row, channel 1 ("R") in the
// bottom row, each showing the bank of eight windows that holds its playing window, or one
// large cell in single-window mode. It draws copies handed over by the editor's timer and
// repaints itself on its own 33 ms timer.
class SegmentGrid : public juce::Component, public juce::Timer
{
public:
    SegmentGrid();
    ~SegmentGrid() override;

    // 1 shows the single-window view; any other count the banks of eight.
    // Repaints when the count changes.
    void setWindowCount (int newWindowCount);
    void setDisplayStates (const SegmentDisplayState& left, const SegmentDisplayState& right) noexcept;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    struct RowColours
    {
        juce::Colour accent, playingFill, playingTrace, otherTrace;
        juce::String letter;
    };

    void paintRow (juce::Graphics&, float y, float rowHeight, float cellWidth, const SegmentDisplayState&,
                   const RowColours&);
    void paintSingleWindow (juce::Graphics&);
    using Thumbnail = std::array<float, SegmentDisplayState::thumbnailPoints>;
    void strokeTrace (juce::Graphics&, const Thumbnail& values, float left, float span, float centre, float scale,
                      float thickness);

    SegmentDisplayState leftState;
    SegmentDisplayState rightState;
    int windowCount = 16;

    // Built once: the fonts, the sixteen cell numbers and a path whose storage is reused.
    const juce::Font numberFont, letterFont, singleLabelFont;
    std::array<juce::String, SegmentDisplayState::numWindows> numberTexts;
    juce::Path tracePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentGrid)
};
