/*
 * Builds a two-lane waveform picture from audio that arrives in blocks. WaveformColumns keeps a
 * running sample position and, for each column, the union of the sample ranges that fall in it, so
 * the whole audio never has to be held at once. WaveformPlot lays out a title strip, the lanes and
 * a time axis from fixed sizes. columns() gives the lane width, which is the column count the
 * caller's WaveformColumns should have, because drawLane draws one column per pixel.
 */
#include "WaveformPlot.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace Colours
{
const juce::Colour window { 0xff0a0a0a };
const juce::Colour titleBar { 0xff141414 };
const juce::Colour display { 0xff090c0c };
const juce::Colour guide { 0xff121e1e };
const juce::Colour centreLine { 0xff1a2e2e };
const juce::Colour border { 0xff1e2e2e };
const juce::Colour dry { 0xff999999 };
const juce::Colour accent { 0xff00ffcc };
const juce::Colour warm { 0xffffaa33 };
const juce::Colour caption { 0xff555555 };
const juce::Colour tick { 0xff2e2e2e };
} // namespace Colours

// The title strip sits on top and the axis strip at the bottom, and margin insets the lanes and
// also separates them.
constexpr int titleHeight = 26;
constexpr int axisHeight = 20;
constexpr int margin = 6;

juce::Font monoFont (float height, int style = juce::Font::plain)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, style));
}

// A tick spacing that puts no more than about a dozen labels on the axis.
double tickStep (double seconds)
{
    // For example, 40 seconds tries 0.5 (80 labels), 1 (40) and 2 (20), then takes 5 (8 labels).
    // Past an hour even 300 gives more than 12 labels, so 600 is used.
    for (const auto step : { 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0 })
        if (seconds / step <= 12.0)
            return step;
    return 600.0;
}
} // namespace

WaveformColumns::WaveformColumns (juce::int64 total, int numColumns)
    : totalSamples (total)
    , ranges (static_cast<size_t> (numColumns), juce::Range<float> (0.0f, 0.0f))
{
}

juce::int64 WaveformColumns::firstSample (int column) const
{
    // Integer division spreads the samples evenly, so 1000 samples over 300 columns start column 1
    // at sample 3.
    return column * totalSamples / size();
}

juce::int64 WaveformColumns::endSample (int column) const
{
    // With 100 samples and 300 columns, columns 0 to 2 all start at 0, and the max makes each of
    // them end at 1, so they share sample 0.
    return std::max (firstSample (column) + 1, (column + 1) * totalSamples / size());
}

void WaveformColumns::add (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    const auto end = position + numSamples;
    // position counts every sample added so far, and columns that end at or before it are complete
    // and never revisited.
    while (firstOpenColumn < size() && endSample (firstOpenColumn) <= position)
        ++firstOpenColumn;

    // Columns overlap when there are fewer samples than columns, so every column the run reaches takes its share.
    for (auto column = firstOpenColumn; column < size() && firstSample (column) < end; ++column)
    {
        // Clips the column to this block, then reads the buffer at an offset of how far from lies
        // past position.
        const auto from = std::max (firstSample (column), position);
        const auto to = std::min (endSample (column), end);
        if (from >= to)
            continue;
        auto& range = ranges[static_cast<size_t> (column)];
        // Every channel widens the same range, so a column shows the extremes over all channels.
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            range = range.getUnionWith (juce::FloatVectorOperations::findMinAndMax (
                audio.getReadPointer (channel, startSample + static_cast<int> (from - position)),
                static_cast<int> (to - from)));
    }
    position = end;
}

WaveformPlot::WaveformPlot (int imageWidth, int imageHeight) : width (imageWidth), height (imageHeight) {}

juce::Rectangle<int> WaveformPlot::lanes() const
{
    // For example, 800 by 400 gives (0, 26, 800, 354), which the inset turns into (6, 32, 788,
    // 342), so there are 788 columns.
    return juce::Rectangle<int> (0, titleHeight, width, height - titleHeight - axisHeight).reduced (margin);
}

int WaveformPlot::columns() const
{
    return lanes().getWidth();
}

void WaveformPlot::drawLane (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label,
                             juce::Colour labelColour, std::initializer_list<Trace> traces) const
{
    const auto bounds = area.toFloat();
    const auto mid = bounds.getCentreY();
    // Full scale reaches 45% of the lane's height on either side of the centre, and the guides
    // mark half scale.
    const auto amp = bounds.getHeight() * 0.45f;

    g.setColour (Colours::display);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (Colours::guide);
    g.fillRect (bounds.getX(), std::floor (mid - amp * 0.5f), bounds.getWidth(), 1.0f);
    g.fillRect (bounds.getX(), std::floor (mid + amp * 0.5f), bounds.getWidth(), 1.0f);
    g.setColour (Colours::centreLine);
    g.fillRect (bounds.getX(), std::floor (mid), bounds.getWidth(), 1.0f);

    for (const auto& trace : traces)
    {
        g.setColour (trace.colour);
        for (int column = 0; column < std::min (area.getWidth(), trace.columns.size()); ++column)
        {
            const auto range = trace.columns[column];
            // Screen y grows downward, so the top of a column comes from the end of its range, and
            // jlimit keeps samples beyond full scale inside the lane.
            const auto top = juce::jlimit (bounds.getY(), bounds.getBottom(), mid - amp * range.getEnd());
            const auto bottom = juce::jlimit (bounds.getY(), bounds.getBottom(), mid - amp * range.getStart());
            g.fillRect (bounds.getX() + static_cast<float> (column), top, 1.0f, std::max (bottom - top, 1.0f));
        }
    }

    g.setColour (Colours::border);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (labelColour);
    g.setFont (monoFont (10.0f, juce::Font::bold));
    g.drawText (label, area.reduced (6, 3), juce::Justification::topLeft, false);
}

void WaveformPlot::drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds) const
{
    const auto step = tickStep (seconds);
    g.setFont (monoFont (9.0f));
    // The small epsilon keeps the final tick when repeatedly adding step leaves time a hair above
    // seconds.
    for (auto time = 0.0; time <= seconds + 1.0e-9; time += step)
    {
        // Time maps onto 0 to width-1, so the tick at the full length lands on the last pixel.
        const auto x = area.getX() + static_cast<int> (std::round (time / seconds * (area.getWidth() - 1)));
        g.setColour (Colours::tick);
        g.fillRect (x, area.getY(), 1, 4);
        g.setColour (Colours::caption);
        const auto text = juce::String (time, step < 1.0 ? 1 : 0) + "s";
        // Each label sits in a 60-pixel box centred on its tick and clamped inside the axis, and a
        // clamped box aligns its text to that edge instead.
        const auto labelX = juce::jlimit (area.getX(), area.getRight() - 60, x - 30);
        const auto justification = labelX == area.getX()            ? juce::Justification::topLeft
                                   : labelX == area.getRight() - 60 ? juce::Justification::topRight
                                                                    : juce::Justification::centredTop;
        g.drawText (text, labelX, area.getY() + 4, 60, area.getHeight() - 4, justification, false);
    }
}

juce::Image WaveformPlot::draw (const WaveformColumns& input, const WaveformColumns& output, double seconds,
                                const juce::String& caption, const std::vector<double>& freezeTimes) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    g.fillAll (Colours::window);
    g.setColour (Colours::titleBar);
    g.fillRect (0, 0, width, titleHeight);
    g.setColour (Colours::accent);
    g.setFont (monoFont (13.0f, juce::Font::bold));
    g.drawText ("BRAMMOLT", 10, 0, 120, titleHeight, juce::Justification::centredLeft, true);
    g.setColour (Colours::caption);
    g.setFont (monoFont (10.0f));
    g.drawText (caption, 130, 0, width - 140, titleHeight, juce::Justification::centredRight, true);

    auto area = lanes();
    // Both lanes share the height left after one margin gap, so 342 pixels give two lanes of 168.
    const auto laneHeight = (area.getHeight() - margin) / 2;
    const auto inputLane = area.removeFromTop (laneHeight);
    const auto outputLane = area.withTrimmedTop (margin).withHeight (laneHeight);

    drawLane (g, inputLane, "INPUT", Colours::dry, { { input, Colours::dry.withAlpha (0.8f) } });
    drawLane (g, outputLane, "OUTPUT", Colours::accent,
              { { input, Colours::dry.withAlpha (0.16f) }, { output, Colours::accent.withAlpha (0.88f) } });

    g.setFont (monoFont (9.0f));
    for (const auto time : freezeTimes)
    {
        // Uses the same time mapping as the axis, so each marker lines up with the ticks and spans
        // both lanes.
        const auto x = inputLane.getX() + static_cast<int> (std::round (time / seconds * (inputLane.getWidth() - 1)));
        g.setColour (Colours::warm.withAlpha (0.7f));
        g.fillRect (x, inputLane.getY(), 1, outputLane.getBottom() - inputLane.getY());
        g.setColour (Colours::warm);
        g.drawText ("FREEZE", x + 3, outputLane.getY() + 3, 60, 12, juce::Justification::topLeft, false);
    }

    // The axis takes the input lane's x and width, so its ticks line up with the columns.
    drawTimeAxis (g, { inputLane.getX(), height - axisHeight, inputLane.getWidth(), axisHeight }, seconds);
    return image;
}
