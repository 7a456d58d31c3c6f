#pragma once

#include "AudioFiles.h"

// A progress bar on stderr, drawn only when stderr is a terminal so that logs and pipes
// stay clean.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    void update (double fractionDone);

private:
    bool enabled;
    int shownPercent = -1;
};

// "wrote FILE: 8.00 s stereo 48000 Hz, peak -1.2 dBFS, RMS -14.3 dBFS, rendered in 0.31 s (25.8x real time)"
juce::String summaryLine (const juce::File& output, const AudioClip& clip, double renderSeconds);
