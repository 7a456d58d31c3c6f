#pragma once

#include "engine/RandomSource.h"
#include "engine/SegmentDisplayState.h"
#include "engine/ToneStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// One audio channel of the glitch engine. It records its input into 16 windows, closing a
// segment at each upward zero crossing of the (held, biased) input, and plays segments
// back, moving between them through equal-power crossfades at a segment's end, at random,
// or on a retrigger from the pipeline. The decimator and the leveler run inside it.
//
// Settings are written by the pipeline before every block; retriggerPending and
// quantGateOpen during the sample loop. Everything runs on the audio thread except
// getDisplayState, which any thread may call.
class ChopperChannel
{
public:
    static constexpr int maxWindows = SegmentDisplayState::numWindows;

    enum class SwitchKind
    {
        natural,
        glitch,
        retrigger
    };

    ChopperChannel();

    // Sizes the windows for two seconds (keeping their audio when the size is unchanged) and
    // resets lengths, positions and counters. The settings and the generator are kept.
    void prepare (double newSampleRate);

    // Restarts the random generator, so a run can be replayed.
    void seed (std::uint32_t value) noexcept { rng.seed (value); }

    // One input sample in, one output sample out.
    float process (float x) noexcept;

    // A run of samples in place: before sample i, retrigger[i] raises retriggerPending and
    // gateOpen[i] becomes quantGateOpen. The same as calling process for each sample.
    void process (float* samples, int numSamples, const bool* retrigger, const bool* gateOpen) noexcept;

    // A copy of the display record; safe from any thread while the audio thread runs.
    SegmentDisplayState getDisplayState() const noexcept;

    // The segment in a window at a fractional position, wrapping positions outside it.
    float readWindow (int window, float position) const noexcept
    {
        return readSegment (windowData (window), segmentLength (window), position);
    }

    // A window's length as reading and analysis see it: at least 1, at most the capacity.
    int segmentLength (int window) const noexcept
    {
        return std::min (capacity, std::max (1, windowLength[static_cast<size_t> (window)]));
    }

    // Linear interpolation in a segment of the given length; positions outside it wrap. Made
    // once for a run of reads, with its length's float forms worked out once.
    struct SegmentReader
    {
        SegmentReader (const float* samplesToRead, int length) noexcept
            : s (samplesToRead), lastIndex (length - 1), end (static_cast<float> (length)),
              last (static_cast<float> (length - 1))
        {
        }

        float operator() (float position) const noexcept { return within (wrapped (position)); }

        // Any position wrapped into 0 .. length.
        float wrapped (float position) const noexcept
        {
            // fmodf is exact, so within one length of the segment its remainder is the
            // position itself or the position minus the length (exact there too); only
            // positions further out pay for the division.
            auto a = position;
            if (a >= end)
            {
                a = a < end + end ? a - end : std::fmod (a, end);
            }
            else if (a < 0.0f)
            {
                if (! (a > -end))
                    a = std::fmod (a, end);
                if (a < 0.0f)
                {
                    a += end;
                    if (a < 0.0f)
                        a = 0.0f;
                }
            }

            return a;
        }

        // The segment at a position already within 0 .. length.
        float within (float position) const noexcept
        {
            const auto c = std::min (last, position);
            const auto i = static_cast<int> (c);
            const auto j = std::min (i + 1, lastIndex);
            return s[i] + (s[j] - s[i]) * (c - static_cast<float> (i));
        }

        const float* s;
        int lastIndex;
        float end;
        float last;
    };

    static float readSegment (const float* s, int length, float position) noexcept
    {
        return SegmentReader (s, length) (position);
    }

    void switchSegment (bool resetFadeIn, SwitchKind kind) noexcept;
    void analyseWindow (int window) noexcept;

    const float* windowData (int window) const noexcept { return windows.data() + static_cast<size_t> (window) * static_cast<size_t> (capacity); }
    bool crossfadeRunning() const noexcept { return crossfadePosition < crossfadeLength && nextWindow >= 0; }

    std::vector<float> windows; // maxWindows x capacity samples, window w from w x capacity
    int capacity = 0;
    std::array<int, maxWindows> windowLength {};
    double sampleRate = 44100.0;
    int numWindows = maxWindows;
    bool recordEnabled = true;
    float rate = 1.0f;
    float dcOffset = 0.0f;
    float chaos = 0.0f;
    float glitchProb = 0.0f;
    float reverseProb = 0.0f;
    bool zcReverse = false;
    int bitDepth = 24;
    int srFactor = 1;
    static constexpr int maxCrossfade = 128;
    static constexpr float taperFraction = 0.15f;
    static constexpr int minGlitchGap = 512;
    static constexpr int minRetriggerGap = 256;
    int writeLength = 0;
    int writeWindow = 0;
    float playPosition = 0.0f;
    int playWindow = 0;
    bool playReverse = false;
    int crossfadePosition = 0;
    int crossfadeLength = 0;
    int nextWindow = -1;
    float nextPosition = 0.0f;
    bool nextReverse = false;
    int fadeInCount = 0;
    int holdCounter = 0;
    float heldSample = 0.0f;
    float previousInput = 0.0f;
    float previousBiased = 1.0f;
    int silentCount = 0;
    bool isSilent = false;
    int samplesSinceSwitch = 0;
    bool retriggerPending = false;
    RandomSource rng;
    SegmentDisplayState display; // written and read only through atomic_ref (getDisplayState)
    std::array<float, maxWindows> windowRms {};
    float levelerAmount = 0.0f;
    float levelerGain = 1.0f;
    float levelerTarget = 1.0f;
    float quantAmount = 0.0f;
    bool quantGateOpen = true;

private:
    void advancePlayback() noexcept;
    // Steps 1 to 13 of a sample; the bit-depth quantiser, the last step, is left to the caller.
    float processSample (float x, float& gain) noexcept;
    int processPlainRun (float* samples, int start, int end, const bool* retrigger, const bool* gateOpen,
                         float& gain) noexcept;
    int processSteadyRun (float* samples, int start, int end, const bool* retrigger, const bool* gateOpen,
                          float& gain) noexcept;
    void closeSegment() noexcept;
    void publishDisplay() noexcept;
    float* writableWindow (int window) noexcept { return windows.data() + static_cast<size_t> (window) * static_cast<size_t> (capacity); }
};
