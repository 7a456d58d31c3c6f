#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The lowest and highest sample of every column of a picture, gathered while the audio
// streams past. totalSamples spread over the columns; a column holds at least one sample,
// and 0 always lies within its range, so silence draws as a dot on the centre line.
class WaveformColumns
{
public:
    WaveformColumns (juce::int64 totalSamples, int numColumns);

    // Takes the next numSamples samples of all of audio's channels, from startSample on.
    void add (const juce::AudioBuffer<float>& audio, int startSample, int numSamples);

    int size() const { return static_cast<int> (ranges.size()); }
    juce::Range<float> operator[] (int column) const { return ranges[static_cast<size_t> (column)]; }

private:
    juce::int64 firstSample (int column) const;
    juce::int64 endSample (int column) const;

    juce::int64 totalSamples;
    std::vector<juce::Range<float>> ranges;
    juce::int64 position = 0;
    int firstOpenColumn = 0;
};

// A picture of a render for a README or a bug report: the input above, the output below,
// drawn in the colours of the plug-in's own waveform display (the dry signal grey, the
// processed one in the cyan accent) on a shared time axis, with the MIDI freeze notes marked.
class WaveformPlot
{
public:
    WaveformPlot (int width, int height);

    // How many columns each lane has, one per pixel.
    int columns() const;

    juce::Image draw (const WaveformColumns& input, const WaveformColumns& output, double seconds,
                      const juce::String& caption, const std::vector<double>& freezeTimes) const;

private:
    struct Trace
    {
        const WaveformColumns& columns;
        juce::Colour colour;
    };

    void drawLane (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, juce::Colour labelColour,
                   std::initializer_list<Trace> traces) const;
    void drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds) const;
    juce::Rectangle<int> lanes() const;

    int width;
    int height;
};
