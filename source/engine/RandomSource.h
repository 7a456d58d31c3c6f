#pragma once

#include <cstdint>
#include <random>

// A channel's random generator: MT19937 with the two draws the chopper makes. Production
// seeds it once from the system's entropy; tests and tools seed it to replay a run.
class RandomSource
{
public:
    // Default seed 5489, then one 32-bit value from the non-deterministic source.
    RandomSource() { generator.seed (std::random_device {}()); }

    void seed (std::uint32_t value) noexcept { generator.seed (value); }

    // A float in [0, 1) with 24-bit resolution.
    float uniform() noexcept { return static_cast<float> (generator() >> 8) * 0x1.0p-24f; }

    // A value in 0 .. n-1 without modulo bias (multiply and reject); n > 0.
    std::uint32_t uniformInt (std::uint32_t n) noexcept
    {
        auto m = static_cast<std::uint64_t> (generator()) * n;
        if (static_cast<std::uint32_t> (m) < n)
        {
            const auto threshold = static_cast<std::uint32_t> (-n) % n;
            while (static_cast<std::uint32_t> (m) < threshold)
                m = static_cast<std::uint64_t> (generator()) * n;
        }
        return static_cast<std::uint32_t> (m >> 32);
    }

private:
    std::mt19937 generator;
};
