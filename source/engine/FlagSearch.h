#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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
    while (from < to && ! flags[from])
        ++from;
    return from;
}
