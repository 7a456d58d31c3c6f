/*
 * Keeps a ring of the last 4096 display samples passed from one writer to one reader. The writer
 * calls captureInput and then append for the same block, because append pairs output sample i with
 * the i-th captured input sample. append packs each output and input pair into one 64-bit entry,
 * sets the window code bytes in the shared words, and only then publishes with a release store of
 * writeCount. take acquires writeCount, copies from readCount onward and advances readCount, so
 * each side writes only its own counter.
 */
#include "engine/WaveformFeed.h"

#include <algorithm>
#include <bit>

namespace
{
// ringSize is a power of two, so masking equals modulo 4096. Since 2^32 is a multiple of 4096, the
// index stays continuous when the 32-bit counters wrap.
constexpr std::uint32_t indexMask = WaveformFeed::ringSize - 1;

template <typename T>
void store (T& entry, T value) noexcept
{
    // Each element is stored on its own as a relaxed atomic. Ordering against the reader comes
    // only from the release and acquire on the counters.
    std::atomic_ref<T> (entry).store (value, std::memory_order_relaxed);
}

template <typename T>
T load (T& entry) noexcept
{
    return std::atomic_ref<T> (entry).load (std::memory_order_relaxed);
}

// An entry's output in the low 32 bits, its input in the high ones.
std::uint64_t packEntry (float output, float input) noexcept
{
    return std::bit_cast<std::uint32_t> (output) | (std::uint64_t { std::bit_cast<std::uint32_t> (input) } << 32);
}
} // namespace

void WaveformFeed::clear (std::uint32_t startCount) noexcept
{
    for (auto& entry : entries)
        store (entry, std::uint64_t {});
    for (auto& word : windowWords)
        store (word, std::uint64_t {});
    // The rings are zeroed before the counters are set. Both counters get the same value, so take
    // finds nothing available.
    writeCount.store (startCount, std::memory_order_release);
    readCount.store (startCount, std::memory_order_release);
}

void WaveformFeed::captureInput (const float* input, int numSamples) noexcept
{
    // The sample count is capped exactly as append caps it, so every output sample append uses has
    // a captured partner at the same index.
    std::copy_n (input, std::min (numSamples, ringSize), inputScratch.begin());
}

void WaveformFeed::append (const float* output, int numSamples, int playWindow) noexcept
{
    const auto count = static_cast<std::uint32_t> (std::min (numSamples, ringSize));
    const auto start = writeCount.load (std::memory_order_relaxed);
    // Only the low four bits are kept, so the code fits a byte and the multiplication in
    // storeWindows cannot carry into the next byte.
    const auto code = static_cast<std::uint8_t> (playWindow & 15);

    // The entries up to the ring's end, then the rest from its start.
    const auto first = start & indexMask;
    // For example, with start at 4000 and count 256, first is 4000 and head is 96. Outputs 0..95
    // fill entries 4000..4095 and outputs 96..255 fill entries 0..159. Without a wrap the second
    // call has length zero.
    const auto head = std::min (count, static_cast<std::uint32_t> (ringSize) - first);
    const auto storeEntries = [this, output] (std::uint32_t to, std::uint32_t from, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i)
            store (entries[to + i], packEntry (output[from + i], inputScratch[from + i]));
    };
    storeEntries (first, 0, head);
    storeEntries (0, head, count - head);
    storeWindows (first, head, code);
    storeWindows (0, count - head, code);
    // The release comes after every entry and window store of the block, so a reader that acquires
    // this count also sees those stores.
    writeCount.store (start + count, std::memory_order_release);
}

void WaveformFeed::storeWindows (std::uint32_t first, std::uint32_t count, std::uint8_t code) noexcept
{
    // Multiplying by this constant copies code into each of the eight bytes.
    const auto everyByte = code * std::uint64_t { 0x0101010101010101 };
    for (auto at = first; at < first + count;)
    {
        auto& word = windowWords[at / windowsPerWord];
        const auto from = at % windowsPerWord;
        // For example, first 5 and count 10 give two words: bytes 5..7 of word 0, then bytes 0..6
        // of word 1. The mask has (to - from) low bytes set, shifted up by from bytes.
        const auto to = std::min (windowsPerWord, from + (first + count - at));
        // Only this writer stores words, so the bytes outside the range are its own.
        const auto bytes = ~std::uint64_t {} >> (8 * (windowsPerWord - (to - from))) << (8 * from);
        store (word, (load (word) & ~bytes) | (everyByte & bytes));
        at += to - from;
    }
}

int WaveformFeed::take (float* output, float* input, std::uint8_t* window, int maxEntries) noexcept
{
    const auto written = writeCount.load (std::memory_order_acquire);
    const auto taken = readCount.load (std::memory_order_relaxed);
    // The unsigned subtraction survives the counter wrap. For instance, written 5 and taken
    // 0xFFFFFFFE give 7 available.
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
        const auto entry = load (entries[k]);
        output[i] = std::bit_cast<float> (static_cast<std::uint32_t> (entry));
        input[i] = std::bit_cast<float> (static_cast<std::uint32_t> (entry >> 32));
        // The shift moves entry k's byte to the bottom, and the cast drops the other windows'
        // bytes.
        window[i] = static_cast<std::uint8_t> (load (windowWords[k / windowsPerWord]) >> (8 * (k % windowsPerWord)));
    }
    readCount.store (taken + static_cast<std::uint32_t> (count), std::memory_order_release);
    return count;
}
