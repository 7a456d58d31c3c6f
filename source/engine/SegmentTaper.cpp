#include "engine/SegmentTaper.h"

#include "engine/FastMath.h"

// The flank gain 0.5 (1 - cos (pi t / f)) is written as sin^2 (pi t / 2f), whose argument
// stays in the first quadrant, so the loop needs neither cosf nor a branch and vectorises.
// Which samples lie in a flank is decided by the same single-precision t = i / (L - 1) as
// the formula, so the flanks cover exactly the same samples.
void applySegmentTaper (float* samples, int length, float taperFraction) noexcept
{
    const auto f = taperFraction * 0.5f;
    const auto last = static_cast<float> (length - 1);
    const auto position = [last] (int i) { return static_cast<float> (i) / last; };
    const auto scale = FastMath::pi / f * 0.5f;

    // Flanks: i < headEnd has t < f; i >= tailStart has t > 1 - f. t grows with i.
    auto headEnd = static_cast<int> (f * last);
    while (headEnd > 0 && position (headEnd - 1) >= f)
        --headEnd;
    while (headEnd < length && position (headEnd) < f)
        ++headEnd;

    auto tailStart = static_cast<int> ((1.0f - f) * last);
    while (tailStart > 0 && position (tailStart - 1) > 1.0f - f)
        --tailStart;
    while (tailStart < length && ! (position (tailStart) > 1.0f - f))
        ++tailStart;

    for (int i = 0; i < headEnd; ++i)
    {
        const auto s = FastMath::quarterSine (position (i) * scale);
        samples[i] *= s * s;
    }

    for (int i = tailStart; i < length; ++i)
    {
        const auto s = FastMath::quarterSine ((1.0f - position (i)) * scale);
        samples[i] *= s * s;
    }
}
