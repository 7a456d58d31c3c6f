#include "engine/ToneStages.h"

#include "engine/FastMath.h"

// The block stages below are built twice, for AVX2 and for any x86-64, and the loader picks
// what the processor runs. Both do the same float operations in the same order (AVX2 brings
// no fused multiply-add), so they give the same samples; AVX2 does eight at a time.
namespace ToneStages
{
[[gnu::target_clones ("avx2", "default")]] void applyDrive (float* samples, int numSamples, float drive) noexcept
{
    if (! (drive > driveOffAtOrBelow))
        return;

    const auto makeUp = 1.0f / std::tanh (drive);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = makeUp * FastMath::tanh (drive * samples[i]);
}

[[gnu::target_clones ("avx2", "default")]] void applyDriveRamp (float* samples, int numSamples, float from, float to) noexcept
{
    if (numSamples <= 0)
        return;

    const auto step = (to - from) / static_cast<float> (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto drive = from + step * static_cast<float> (i);
        const auto driven = FastMath::tanh (drive * samples[i]) / FastMath::tanh (drive);
        samples[i] = FastMath::select (drive > driveOffAtOrBelow, driven, samples[i]);
    }
}

[[gnu::target_clones ("avx2", "default")]] void applyClipper (float* samples, int numSamples) noexcept
{
    constexpr float knee = 0.8f;
    constexpr int runLength = 32;

    // Most audio stays below the knee: a run is only shaped when one of its samples is above it.
    for (int start = 0; start < numSamples; start += runLength)
    {
        auto* run = samples + start;
        const auto length = std::min (runLength, numSamples - start);

        auto loud = 0;
        for (int i = 0; i < length; ++i)
            loud |= static_cast<int> (std::fabs (run[i]) > knee);
        if (loud == 0)
            continue;

        for (int i = 0; i < length; ++i)
        {
            const auto x = run[i];
            const auto magnitude = std::fabs (x);
            const auto clipped = std::copysign (knee + 0.2f * FastMath::tanh (5.0f * (magnitude - knee)), x);
            run[i] = FastMath::select (magnitude > knee, clipped, x);
        }
    }
}
} // namespace ToneStages
