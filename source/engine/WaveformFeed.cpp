#include "engine/WaveformFeed.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t indexMask = WaveformFeed::ringSize - 1;

template <typename T>
void store (T& entry, T value) noexcept
{
    std::atomic_ref<T> (entry).store (value, std::memory_order_relaxed);
}

template <typename T>
T load (T& entry) noexcept
{
    return std::atomic_ref<T> (entry).load (std::memory_order_relaxed);
}
} // namespace

void WaveformFeed::clear (std::uint32_t startCount) noexcept
{
    for (int i = 0; i < ringSize; ++i)
    {
        store (outputRing[(size_t) i], 0.0f);
        store (inputRing[(size_t) i], 0.0f);
        store (windowRing[(size_t) i], std::uint8_t {});
    }
    writeCount.store (startCount, std::memory_order_release);
    readCount.store (startCount, std::memory_order_release);
}

void WaveformFeed::captureInput (const float* input, int numSamples) noexcept
{
    std::copy_n (input, std::min (numSamples, ringSize), inputScratch.begin());
}

void WaveformFeed::append (const float* output, int numSamples, int playWindow) noexcept
{
    const auto count = static_cast<std::uint32_t> (std::min (numSamples, ringSize));
    const auto start = writeCount.load (std::memory_order_relaxed);
    const auto code = static_cast<std::uint8_t> (playWindow & 15);

    // The entries up to the ring's end, then the rest from its start.
    const auto first = start & indexMask;
    const auto head = std::min (count, static_cast<std::uint32_t> (ringSize) - first);
    const auto storeRun = [&] (std::uint32_t to, std::uint32_t from, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i)
        {
            store (outputRing[to + i], output[from + i]);
            store (inputRing[to + i], inputScratch[from + i]);
            store (windowRing[to + i], code);
        }
    };
    storeRun (first, 0, head);
    storeRun (0, head, count - head);
    writeCount.store (start + count, std::memory_order_release);
}

int WaveformFeed::take (float* output, float* input, std::uint8_t* window, int maxEntries) noexcept
{
    const auto written = writeCount.load (std::memory_order_acquire);
    const auto taken = readCount.load (std::memory_order_relaxed);
    const auto available = static_cast<std::int32_t> (written - taken);
    if (available < 0)
    {
        // A prepare reset the writer while this reader was advancing: start again from it.
        readCount.store (written, std::memory_order_release);
        return 0;
    }
    if (available == 0 || maxEntries <= 0)
        return 0;

    const auto count = std::min ({ available, maxTake, maxEntries });
    for (int i = 0; i < count; ++i)
    {
        const auto k = (taken + static_cast<std::uint32_t> (i)) & indexMask;
        output[i] = load (outputRing[k]);
        input[i] = load (inputRing[k]);
        window[i] = load (windowRing[k]);
    }
    readCount.store (taken + static_cast<std::uint32_t> (count), std::memory_order_release);
    return count;
}
