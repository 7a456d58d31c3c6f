#pragma once

#include "engine/FreezeState.h"

#include <atomic>

// Lock-free copy of the parameters for the audio thread, written by the parameter
// listener on whichever thread changed a value.
struct ParameterMirror
{
    std::atomic<float> inputGain{1.0f}; // linear: what the input stage glides towards
    FreezeState freeze;
    std::atomic<bool> syncOn{false};
    std::atomic<bool> zcReverse{false};
    std::atomic<float> rate{1.0f};
    std::atomic<float> dcOffset{0.0f};
    std::atomic<float> chaos{0.0f};
    std::atomic<float> glitchProb{0.0f};
    std::atomic<float> reverseProb{0.0f};
    std::atomic<float> bpm{120.0f};
    std::atomic<int> subdivision{1};
    std::atomic<int> bitDepth{24};
    std::atomic<int> srReduction{1};
    std::atomic<bool> singleWin{false};
    std::atomic<float> dryWet{0.5f};
    std::atomic<float> drive{1.0f};
    std::atomic<float> leveler{0.0f};
    std::atomic<float> quant{0.0f};
    std::atomic<float> trans{0.0f};
    std::atomic<bool> gridLock{false};
};
