#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// Searches through a run of samples for the first that needs attention, in groups with
// nothing decided inside them, so that the tests vectorise.

// The first index in from..to - 1 whose flag is set, or to. Sixteen flags are tested at once,
// as two words.
inline int firstSet (const bool* flags, int from, int to) noexcept
{
    for (; from + 16 <= to; from += 16)
    {
        std::array<std::uint64_t, 2> words;
        std::memcpy (words.data(), flags + from, sizeof (words));
        if ((words[0] | words[1]) != 0)
            break;
    }
    while (from < to && !flags[from])
        ++from;
    return from;
}

// The first index in from..to - 1 for which test (index) is not 0, or to; test returns an
// int so that sixteen results combine without branches.
template <typename Test> int firstWhere (int from, int to, Test test) noexcept
{
    constexpr int group = 16;
    for (; from < to; from += group)
    {
        const auto end = std::min (from + group, to);
        auto found = 0;
        for (int k = from; k < end; ++k)
            found |= test (k);
        if (found != 0)
        {
            while (test (from) == 0)
                ++from;
            return from;
        }
    }
    return to;
}
