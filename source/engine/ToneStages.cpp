#include "engine/ToneStages.h"

#include "engine/FastMath.h"

namespace ToneStages
{
void applyDrive (float* samples, int numSamples, float drive) noexcept
{
    if (! (drive > 1.001f))
        return;

    const auto makeUp = 1.0f / std::tanh (drive);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = makeUp * FastMath::tanh (drive * samples[i]);
}

void applyClipper (float* samples, int numSamples) noexcept
{
    constexpr float knee = 0.8f;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto magnitude = std::fabs (x);
        const auto clipped = std::copysign (knee + 0.2f * FastMath::tanh (5.0f * (magnitude - knee)), x);
        samples[i] = FastMath::select (magnitude > knee, clipped, x);
    }
}
} // namespace ToneStages
