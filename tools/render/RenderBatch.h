#pragma once

#include "CommandLine.h"

#include <optional>
#include <vector>

// One file to render and where its results go.
struct RenderJob
{
    std::optional<juce::File> input; // none: the built-in demo
    juce::File output;
    std::optional<juce::File> png;
};

struct BatchPlan
{
    std::vector<RenderJob> jobs;
    bool isBatch = false;                   // several inputs or a folder: a table closes the run
    std::vector<juce::File> foldersToCreate; // output folders that do not exist yet
};

// Works out every input (folders give their WAV, AIFF and FLAC files) and every output:
// into the -o folder under the input's name, or beside the input as NAME.brammolt.wav.
// Throws RenderError, before anything is written, when an output would land on an input,
// on a folder, or on another output.
BatchPlan planBatch (const RenderOptions& options);
