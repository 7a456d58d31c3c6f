#pragma once

#include "AudioFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A picture of a render for a README or a bug report: the input above, the output below,
// drawn in the colours of the plug-in's own waveform display (the dry signal grey, the
// processed one in the cyan accent) on a shared time axis, with the MIDI freeze notes marked.
class WaveformPlot
{
public:
    WaveformPlot (int width, int height);

    juce::Image draw (const AudioClip& input, const AudioClip& output, const juce::String& caption,
                      const std::vector<double>& freezeTimes) const;

private:
    struct Trace
    {
        const juce::AudioBuffer<float>& audio;
        juce::Colour colour;
    };

    void drawLane (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, juce::Colour labelColour,
                   std::initializer_list<Trace> traces, juce::int64 totalSamples) const;
    void drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds) const;

    int width;
    int height;
};
