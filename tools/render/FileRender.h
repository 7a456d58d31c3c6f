#pragma once

#include "ConsoleReport.h"
#include "PluginParameters.h"
#include "RenderBatch.h"

#include <functional>
#include <optional>
#include <vector>

// What every file of a run shares: the plug-in, its settings and the host's.
struct RenderSetup
{
    juce::File bundle;
    std::vector<float> parameterValues; // normalised, in host order
    std::vector<AutomationLane> automation;
    std::optional<double> sampleRate; // the host's; none: each file's own
    int blockSize = 512;
    std::optional<double> bpm;
    double startSeconds = 0.0;
    std::vector<double> freezeTimes;
    double tailSeconds = 0.0;
    int pngWidth = 960;
    int pngHeight = 360;
};

// Runs a function on the message thread and waits for it, passing on what it throws.
using MessageThreadCall = std::function<void (const std::function<void()>&)>;

// Told once how many seconds of audio a file will play through the plug-in, then after
// every block how many more it has; asked after every block whether to give the file up.
struct RenderProgress
{
    std::function<void (double)> ahead;
    std::function<void (double)> done;
    std::function<bool()> stopRequested;
};

// Renders one file through a plug-in instance of its own, streaming: the input is read, played
// through the plug-in and written a block at a time, so memory does not grow with its length.
// The WAV (and the picture) replace their targets only once complete. Throws RenderError, or
// RenderInterrupted when asked to stop; either way nothing of the file is left.
RenderedFile renderFile (const RenderSetup& setup, const RenderJob& job, const MessageThreadCall& onMessageThread,
                         const RenderProgress& progress);
