#include "engine/ToneStages.h"

#include "engine/FastMath.h"

namespace
{
// Whether the processor has AVX2, asked once as the library loads. (The loader's own choice
// between function clones comes before the sanitizers are set up, and crashes under them.)
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

// A block stage's loop is built twice, inlined into an AVX2 function and into the caller, and
// runs as AVX2 where the processor has it. Both builds do the same float operations in the same
// order (AVX2 brings no fused multiply-add), so they give the same samples; AVX2 does eight at
// a time.
template <auto loop, typename... Arguments>
[[gnu::target ("avx2")]] void runWide (Arguments... arguments) noexcept
{
    loop (arguments...);
}

template <auto loop, typename... Arguments>
void run (Arguments... arguments) noexcept
{
    if (hasAvx2)
        runWide<loop> (arguments...);
    else
        loop (arguments...);
}

[[gnu::always_inline]] inline void driveLoop (float* samples, int numSamples, float drive, float makeUp) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = makeUp * FastMath::tanh (drive * samples[i]);
}

[[gnu::always_inline]] inline void driveRampLoop (float* samples, int numSamples, float from, float step) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto drive = from + step * static_cast<float> (i);
        const auto driven = FastMath::tanh (drive * samples[i]) / FastMath::tanh (drive);
        samples[i] = FastMath::select (drive > ToneStages::driveOffAtOrBelow, driven, samples[i]);
    }
}

[[gnu::always_inline]] inline void clipperLoop (float* samples, int numSamples) noexcept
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
} // namespace

namespace ToneStages
{
void applyDrive (float* samples, int numSamples, float drive) noexcept
{
    if (! (drive > driveOffAtOrBelow))
        return;

    run<driveLoop> (samples, numSamples, drive, 1.0f / std::tanh (drive));
}

void applyDriveRamp (float* samples, int numSamples, float from, float to) noexcept
{
    if (numSamples <= 0)
        return;

    run<driveRampLoop> (samples, numSamples, from, (to - from) / static_cast<float> (numSamples));
}

void applyClipper (float* samples, int numSamples) noexcept
{
    run<clipperLoop> (samples, numSamples);
}
} // namespace ToneStages
