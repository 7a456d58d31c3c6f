#pragma once

#include "CommandLine.h"

// Carries out one run of the tool; returns the exit status and throws RenderError on failure.
int runRenderTool (const RenderOptions& options);
