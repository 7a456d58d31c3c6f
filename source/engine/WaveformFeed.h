#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// A short history of channel 0 for the waveform display: wet output, the input the engine
// was fed, and the window that was playing. One writer (the audio thread) and one reader
// (the editor's timer); the counters run on modulo 2^32 and index the rings modulo 4096.
// Entries are accessed as relaxed atomics: a reader that falls a whole ring behind reads
// newer audio, never a torn value, and the writer never waits.
class WaveformFeed
{
public:
    static constexpr int ringSize = 4096;
    static constexpr int maxTake = 2048;

    // All rings to zero and both counters to startCount (0 after prepare; tests start near
    // the 2^32 wrap).
    void clear (std::uint32_t startCount = 0) noexcept;

    // Writer: keeps the first samples of a block's input until append.
    void captureInput (const float* input, int numSamples) noexcept;

    // Writer: appends min (numSamples, 4096) output samples with the captured input and the
    // playing window, then publishes them.
    void append (const float* output, int numSamples, int playWindow) noexcept;

    // Reader: copies up to min (maxEntries, 2048) entries not yet taken, oldest first, and
    // returns how many it copied.
    int take (float* output, float* input, std::uint8_t* window, int maxEntries) noexcept;

    std::uint32_t getWriteCount() const noexcept { return writeCount.load (std::memory_order_acquire); }
    std::uint32_t getReadCount() const noexcept { return readCount.load (std::memory_order_acquire); }

private:
    static constexpr std::uint32_t windowsPerWord = 8;

    void storeWindows (std::uint32_t first, std::uint32_t count, std::uint8_t code) noexcept;

    // An entry's output in the low 32 bits, its input in the high ones; eight entries' windows
    // to a word, the first in the lowest byte. Fewer, wider stores than a ring each.
    std::array<std::uint64_t, ringSize> entries {};
    std::array<std::uint64_t, ringSize / windowsPerWord> windowWords {};
    std::atomic<std::uint32_t> writeCount { 0 };
    std::atomic<std::uint32_t> readCount { 0 };
    std::array<float, ringSize> inputScratch {};
};
