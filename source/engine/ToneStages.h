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

// roundf (halves away from zero) without the library call, which baseline x86-64 cannot
// inline. Below 2^23, adding the float just under one half away from zero and truncating
// gives exactly roundf's result: a half still carries over (the sum rounds up to the next
// whole number), anything less does not.
inline float roundHalfAway (float v) noexcept
{
    if (! (std::fabs (v) < 8388608.0f)) // 2^23 and beyond: already a whole number
        return v;
    return static_cast<float> (static_cast<int> (v + std::copysign (0.49999997f, v)));
}

// "Bit Depth": rounds to a grid of 2^bits - 1 steps above zero, round (q x y) / q, with the
// division done as a multiplication by 1 / q (within a float rounding of it). Values beyond
// -1..1 stay on the same grid. 24 bits is the bypass.
struct BitQuantiser
{
    explicit BitQuantiser (int bitDepth) noexcept
        : active (bitDepth < 24),
          steps (static_cast<float> ((1 << std::clamp (bitDepth, 1, 24)) - 1)), // exactly powf (2, bits) - 1
          inverseSteps (1.0f / steps)
    {
    }

    float operator() (float y) const noexcept { return active ? roundHalfAway (steps * y) * inverseSteps : y; }

    // The same over a run of samples, without branches so that the loop vectorises.
    void apply (float* samples, int numSamples) const noexcept
    {
        if (! active)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = steps * samples[i];
            const auto inRange = std::fabs (v) < 8388608.0f;
            const auto safe = FastMath::select (inRange, v, 0.0f); // keeps the conversion to int defined
            const auto rounded = static_cast<float> (static_cast<int> (safe + std::copysign (0.49999997f, safe)));
            samples[i] = FastMath::select (inRange, rounded, v) * inverseSteps;
        }
    }

    bool active;
    float steps;
    float inverseSteps;
};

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
inline constexpr float driveOffAtOrBelow = 1.001f;
void applyDrive (float* samples, int numSamples, float drive) noexcept;

// The same law with Drive moving linearly from 'from' (first sample) towards 'to', by
// (to - from) / numSamples per sample, as the dry/wet mix ramps its gains. Each sample's
// Drive follows the off rule on its own.
void applyDriveRamp (float* samples, int numSamples, float from, float to) noexcept;

// Fixed soft clipper: linear up to 0.8, then a tanh knee that never reaches 1.
void applyClipper (float* samples, int numSamples) noexcept;
} // namespace ToneStages
