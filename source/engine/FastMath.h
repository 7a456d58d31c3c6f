#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Branch-free replacements for the libm calls on the hot paths. They agree with
// sinf, cosf and tanhf to within a few float roundings (well below 1e-6), and plain
// loops over them vectorise, which the library calls do not.
namespace FastMath
{
inline constexpr float pi = 3.14159265358979f;
inline constexpr float halfPi = 1.57079632679490f;

// condition ? ifTrue : ifFalse without a branch. With both values already computed a
// plain ?: would still let the compiler sink their arithmetic into branches, which keeps
// the loop from vectorising.
inline float select (bool condition, float ifTrue, float ifFalse) noexcept
{
    const auto mask = 0u - static_cast<std::uint32_t> (condition);
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (ifTrue) & mask) | (std::bit_cast<std::uint32_t> (ifFalse) & ~mask));
}

// sin (x) for x in [0, pi/2]; the Taylor series is exact to about 7e-10 there.
inline float quarterSine (float x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f
                   + x2 * (-1.0f / 39916800.0f + x2 * (1.0f / 6227020800.0f)))))));
}

// cos (x) for x in [0, pi/2]; exact to about 7e-9 there.
inline float quarterCosine (float x) noexcept
{
    const auto x2 = x * x;
    return 1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f
               + x2 * (-1.0f / 3628800.0f + x2 * (1.0f / 479001600.0f))))));
}

// e^y for y in [-87, 0]: Cody-Waite reduction to |r| <= ln2 / 2, a degree-7 polynomial,
// and the power of two put straight into the exponent bits.
inline float expNonPositive (float y) noexcept
{
    constexpr float log2e = 1.44269504088896f;
    constexpr float ln2High = 0.693359375f;
    constexpr float ln2Low = -2.12194440e-4f;
    constexpr float roundingShift = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer

    const auto n = (y * log2e + roundingShift) - roundingShift;
    const auto r = (y - n * ln2High) - n * ln2Low;
    const auto p = 1.0f + r * (1.0f + r * (0.5f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f
                       + r * (1.0f / 720.0f + r * (1.0f / 5040.0f)))))));
    return p * std::bit_cast<float> ((static_cast<std::int32_t> (n) + 127) << 23);
}

// tanh for any finite x: an odd series near 0, where the exponential form would cancel,
// and (1 - e^-2|x|) / (1 + e^-2|x|) elsewhere.
inline float tanh (float x) noexcept
{
    const auto magnitude = std::fabs (x);
    const auto a = select (magnitude < 9.0f, magnitude, 9.0f); // tanh (9) is 1 to float precision
    const auto e = expNonPositive (-2.0f * a);
    const auto large = (1.0f - e) / (1.0f + e);
    const auto a2 = a * a;
    const auto small = a * (1.0f + a2 * (-1.0f / 3.0f + a2 * (2.0f / 15.0f + a2 * (-17.0f / 315.0f + a2 * (62.0f / 2835.0f)))));
    return std::copysign (select (a < 0.25f, small, large), x);
}
} // namespace FastMath
