/*
 * Paints each side's windows as a row of eight cells, the left side on top and the right below,
 * or, when the window count is 1, one large cell with both sides' first thumbnails drawn over each
 * other. Each cell shows a thumbnail trace, a fill for playing or recording, a progress bar while
 * recording, and the window's number. setDisplayStates only copies the two states in; the 33 ms
 * timer repaints, so new states appear at the next tick. setWindowCount repaints at once, but only
 * when the count changes. strokeTrace rebuilds one member path for every trace.
 */
#include "displays/SegmentGrid.h"

#include "lookandfeel/MonoFont.h"
#include "lookandfeel/Palette.h"

#include <algorithm>
#include <utility>

using namespace juce;

namespace
{
constexpr int cellsPerBank = 8;

const Colour recordingFill { 0xff1a1a10 };
const Colour idleFill { 0xff141414 };
const Colour idleOutline { 0xff2a2a2a };
const Colour idleNumber { 0xff333333 };
const Colour progressColour = Colour (0xff39ff14).withAlpha (0.8f);
const Colour divider { 0xff202020 };
const Colour singleFill { 0xff002222 };
const Colour leftAccent = Palette::accent;
const Colour rightTrace { 0xffff8844 };
} // namespace

SegmentGrid::SegmentGrid()
    : numberFont (monoFont (7.0f))
    , letterFont (monoFont (8.0f, Font::bold))
    , singleLabelFont (monoFont (9.0f))
{
    // Entry k holds the text of k + 1, the number shown for window k, so paint builds no strings.
    for (size_t k = 0; k < numberTexts.size(); ++k)
        numberTexts[k] = String ((int) k + 1);

    // The path's space is reserved once, so the clear-and-rebuild in strokeTrace can reuse it for
    // every trace.
    tracePath.preallocateSpace (3 * SegmentDisplayState::thumbnailPoints + 3);
    // About thirty repaints a second; this timer is the only thing that shows states passed to
    // setDisplayStates.
    startTimer (33);
}

SegmentGrid::~SegmentGrid()
{
    stopTimer();
}

void SegmentGrid::setWindowCount (int newWindowCount)
{
    // std::exchange returns the old count, so setting the same count again does not repaint.
    if (std::exchange (windowCount, newWindowCount) != newWindowCount)
        repaint();
}

// This is a plain copy with no repaint; the timer's next paint picks the states up.
void SegmentGrid::setDisplayStates (const SegmentDisplayState& left, const SegmentDisplayState& right) noexcept
{
    leftState = left;
    rightState = right;
}

void SegmentGrid::timerCallback()
{
    repaint();
}

void SegmentGrid::paint (Graphics& g)
{
    if (windowCount == 1)
    {
        paintSingleWindow (g);
        return;
    }

    static const RowColours leftColours { leftAccent, Colour (0xff003333), leftAccent, Colour (0xff224444), "L" };
    static const RowColours rightColours { Colour (0xffff6b35), Colour (0xff331500), rightTrace, Colour (0xff442a1a),
                                           "R" };

    const auto w = (float) getWidth();
    const auto rowHeight = (float) getHeight() * 0.5f;
    // Each row takes half the height, and each of the eight cells takes an eighth of the width.
    const auto cellWidth = w * 0.125f;

    paintRow (g, 0.0f, rowHeight, cellWidth, leftState, leftColours);
    paintRow (g, rowHeight, rowHeight, cellWidth, rightState, rightColours);

    // The divider is drawn only when there is width to draw it across.
    if (w > 0.0f)
    {
        g.setColour (divider);
        g.fillRect (0, (int) rowHeight, getWidth(), 1);
    }
}

void SegmentGrid::paintRow (Graphics& g, float y, float rowHeight, float cellWidth, const SegmentDisplayState& s,
                            const RowColours& colours)
{
    // Masked so that a torn or stray index can never reach past the thumbnails.
    const auto playWindow = s.playWindow & (SegmentDisplayState::numWindows - 1);
    // For example, playWindow 11 gives column 3 and bank 8, so the row shows windows 8 to 15 with
    // the fourth cell lit.
    const auto playColumn = playWindow % cellsPerBank;
    const auto bank = (playWindow / cellsPerBank) * cellsPerBank;

    const auto cellHeight = rowHeight - 4.0f;
    const auto traceCentre = y + 2.0f + cellHeight * 0.5f;
    const auto traceScale = cellHeight * 0.35f;

    for (int i = 0; i < cellsPerBank; ++i)
    {
        const auto window = bank + i;
        const auto playing = i == playColumn;
        // The write window is compared with the absolute window number, so it is marked only when
        // it lies in the bank being shown.
        const auto recording = window == s.writeWindow;
        const auto x = (float) i * cellWidth + 2.0f;
        const Rectangle<float> cell (x, y + 2.0f, cellWidth - 4.0f, cellHeight);

        // A cell that is both playing and recording gets the playing fill, though the progress bar
        // is still drawn.
        g.setColour (playing ? colours.playingFill : recording ? recordingFill : idleFill);
        g.fillRoundedRectangle (cell, 3.0f);

        if (recording)
        {
            g.setColour (progressColour);
            const auto progress = std::clamp (s.writeProgress, 0.0f, 1.0f);
            g.fillRoundedRectangle (x, cell.getBottom() - 3.0f, progress * cell.getWidth(), 3.0f, 1.5f);
        }

        g.setColour (playing ? colours.playingTrace.withAlpha (0.9f) : colours.otherTrace.withAlpha (0.4f));
        strokeTrace (g, s.thumbnails[(size_t) window], x + 2.0f, cellWidth - 8.0f, traceCentre, traceScale, 1.0f);

        if (playing)
        {
            g.setColour (colours.accent);
            g.drawRoundedRectangle (cell, 3.0f, 1.5f);
            g.setColour (colours.accent.withAlpha (0.07f));
            // The faint glow covers the whole cell slot, including its 2-pixel margins.
            g.fillRoundedRectangle (x - 2.0f, y, cellWidth, rowHeight, 4.0f);
        }
        else
        {
            g.setColour (idleOutline);
            g.drawRoundedRectangle (cell, 3.0f, 0.7f);
        }

        g.setFont (numberFont);
        g.setColour (playing ? colours.accent : idleNumber);
        g.drawText (numberTexts[(size_t) window],
                    Rectangle<float> (x + 2.0f, y + 4.0f, std::max (cellWidth - 8.0f, 0.0f),
                                      std::max (rowHeight - 8.0f, 0.0f)),
                    Justification::topLeft, false);
    }

    g.setFont (letterFont);
    g.setColour (colours.accent.withAlpha (0.45f));
    // The side's letter sits in a 12 by 12 box, 2 pixels in from the bottom-right corner of the
    // row.
    const Rectangle<int> letterArea ((int) ((float) getWidth() - 14.0f), (int) (y + rowHeight - 14.0f), 12, 12);
    g.drawText (colours.letter, letterArea, Justification::centred, false);
}

void SegmentGrid::paintSingleWindow (Graphics& g)
{
    // Clamped at zero so that a component smaller than the 2-pixel margins gives an empty
    // rectangle rather than a negative one.
    const auto W = std::max ((float) getWidth() - 4.0f, 0.0f);
    const auto H = std::max ((float) getHeight() - 4.0f, 0.0f);
    const Rectangle<float> r (2.0f, 2.0f, W, H);

    g.setColour (singleFill);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (progressColour);
    // The single cell's progress bar follows only the left state's write progress.
    g.fillRoundedRectangle (2.0f, H - 2.0f, W * std::clamp (leftState.writeProgress, 0.0f, 1.0f), 4.0f, 2.0f);

    const auto centre = r.getY() + r.getHeight() * 0.5f;
    const auto scale = r.getHeight() * 0.36f;
    g.setColour (leftAccent.withAlpha (0.8f));
    // Both sides' first thumbnails share one centre and scale, so they lie over each other.
    strokeTrace (g, leftState.thumbnails[0], r.getX() + 4.0f, r.getWidth() - 8.0f, centre, scale, 1.5f);
    g.setColour (rightTrace.withAlpha (0.8f));
    strokeTrace (g, rightState.thumbnails[0], r.getX() + 4.0f, r.getWidth() - 8.0f, centre, scale, 1.5f);

    g.setColour (leftAccent);
    g.drawRoundedRectangle (r, 4.0f, 1.5f);

    g.setColour (leftAccent.withAlpha (0.06f));
    g.fillRoundedRectangle (0.0f, 0.0f, std::max (W + 4.0f, 0.0f), std::max (H + 4.0f, 0.0f), 5.0f);

    g.setFont (singleLabelFont);
    g.setColour (leftAccent);
    g.drawText (numberTexts[0], Rectangle<float> (6.0f, 6.0f, std::max (W - 8.0f, 0.0f), std::max (H - 8.0f, 0.0f)),
                Justification::topLeft, false);
}

void SegmentGrid::strokeTrace (Graphics& g, const Thumbnail& values, float left, float span, float centre, float scale,
                               float thickness)
{
    // Point j lands at left + j / (points - 1) × span, so the first point sits at left and the
    // last at left + span; with 5 points and a span of 100, the steps are 25 apart.
    constexpr auto lastPoint = (float) (SegmentDisplayState::thumbnailPoints - 1);

    tracePath.clear();
    // Positive values go up: with centre 50 and scale 10, a value of 1 is drawn at y = 40.
    tracePath.startNewSubPath (left, centre - scale * values[0]);
    for (size_t j = 1; j < values.size(); ++j)
        tracePath.lineTo (left + (float) j / lastPoint * span, centre - scale * values[j]);

    g.strokePath (tracePath, PathStrokeType (thickness, PathStrokeType::mitered, PathStrokeType::butt));
}
