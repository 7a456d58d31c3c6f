#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Peak and RMS over every sample written, gathered block by block.
class Levels
{
public:
    void add (const juce::AudioBuffer<float>& audio, int startSample, int numSamples);

    float peak() const { return largest; }
    float rms() const;

private:
    float largest = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
};

// What one rendered file came to.
struct RenderedFile
{
    juce::File output;
    double seconds = 0.0;
    int channels = 0;
    double sampleRate = 0.0;
    float peak = 0.0f;
    float rms = 0.0f;
    double renderSeconds = 0.0;
};

// One line on stderr that follows a run, redrawn in place; drawn only when stderr is a
// terminal, so that logs and pipes stay clean.
class ProgressDisplay
{
public:
    ProgressDisplay();
    ~ProgressDisplay();

    bool isShown() const { return enabled; }

    // fractionDone fills the bar; the text follows it.
    void show (double fractionDone, const juce::String& text);

    // Takes the line away, before anything else is printed.
    void clear();

private:
    bool enabled;
    juce::String shown;
};

// "wrote FILE: 8.00 s stereo 48000 Hz, peak -1.2 dBFS, RMS -14.3 dBFS, rendered in 0.31 s (25.8x real time)"
juce::String summaryLine (const RenderedFile& file);

// A table of the rendered files (file, length, peak, RMS, time) and a closing line with the
// totals and how many files failed.
juce::String summaryTable (const std::vector<RenderedFile>& rendered, int failed, double wallSeconds);

// 8.00 s, 1:02.5 or 1:00:00.0
juce::String durationText (double seconds);
