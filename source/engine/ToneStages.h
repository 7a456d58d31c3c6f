#pragma once

#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

// The small transforms that shape the sound: the decimator and leveler inside each chopper
// channel, the drive and the output clipper over the whole block.
namespace ToneStages
{
// "SR Reduction": takes a new value on every factor-th call and holds it in between.
inline float sampleAndHold (float x, int factor, int& holdCounter, float& heldSample) noexcept
{
    if (++holdCounter >= factor)
    {
        heldSample = x;
        holdCounter = 0;
    }
    return heldSample;
}

// "Bit Depth": the number of quantiser steps above zero, 2^bits - 1 (exact up to 24 bits).
inline float quantiserSteps (int bitDepth) noexcept
{
    return static_cast<float> ((1 << std::clamp (bitDepth, 1, 24)) - 1);
}

// roundf (halves away from zero) without the library call, which baseline x86-64 cannot
// inline, and without a data-dependent branch: v - trunc (v) is exact, so comparing it
// with 0.5 decides exactly as roundf does.
inline float roundHalfAway (float v) noexcept
{
    if (! (std::fabs (v) < 8388608.0f)) // 2^23 and beyond: already a whole number
        return v;
    const auto whole = static_cast<float> (static_cast<int> (v));
    const auto fraction = v - whole;
    return whole + FastMath::select (fraction >= 0.5f, 1.0f, 0.0f) - FastMath::select (fraction <= -0.5f, 1.0f, 0.0f);
}

// Rounds to the grid of quantiserSteps; values beyond -1..1 stay on the same grid.
inline float quantise (float y, float steps) noexcept
{
    return roundHalfAway (steps * y) / steps;
}

// "Leveler": the gain that drives a segment of this RMS towards 0.25, limited to x0.1..x5,
// blended in by the amount.
inline float levelerTarget (float amount, float rms) noexcept
{
    if (amount > 0.001f && rms > 0.001f)
        return 1.0f + amount * (std::clamp (0.25f / rms, 0.1f, 5.0f) - 1.0f);
    return 1.0f;
}

inline constexpr float levelerGlide = 0.003f;

// "Drive": k x tanh (D x x) with k = 1 / tanh (D), so 1 still maps to 1. Off at 1.001 and below.
void applyDrive (float* samples, int numSamples, float drive) noexcept;

// Fixed soft clipper: linear up to 0.8, then a tanh knee that never reaches 1.
void applyClipper (float* samples, int numSamples) noexcept;
} // namespace ToneStages
