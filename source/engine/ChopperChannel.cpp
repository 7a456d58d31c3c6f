#include "engine/ChopperChannel.h"

#include "engine/FastMath.h"
#include "engine/SegmentTaper.h"
#include "engine/ToneStages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
constexpr float silenceLevel = 1.0e-6f;
constexpr int silenceLength = 2000;
constexpr int fadeInLength = 64;
constexpr int endFadeLength = 4100;

template <typename T>
void publish (T& field, T value) noexcept
{
    std::atomic_ref<T> (field).store (value, std::memory_order_relaxed);
}

template <typename T>
T peek (const T& field) noexcept
{
    return std::atomic_ref<T> (const_cast<T&> (field)).load (std::memory_order_relaxed);
}
} // namespace

ChopperChannel::ChopperChannel()
{
    prepare (44100.0);
}

void ChopperChannel::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto newCapacity = std::max (1, static_cast<int> (newSampleRate + newSampleRate));
    if (newCapacity != capacity)
    {
        capacity = newCapacity;
        windows.assign (static_cast<size_t> (maxWindows) * static_cast<size_t> (capacity), 0.0f);
    }

    windowLength.fill (static_cast<int> (0.1 * newSampleRate));

    writeLength = writeWindow = 0;
    playPosition = 0.0f;
    playWindow = 0;
    playReverse = false;
    heldSample = previousInput = 0.0f;
    silentCount = 0;
    isSilent = false;
    crossfadePosition = crossfadeLength = 0;
    nextPosition = 0.0f;
    nextReverse = false;
    fadeInCount = holdCounter = samplesSinceSwitch = 0;
    retriggerPending = false;
    previousBiased = 1.0f;
    nextWindow = -1;

    publish (display.playWindow, std::int32_t {});
    publish (display.writeWindow, std::int32_t {});
    publish (display.writeProgress, 0.0f);
    for (auto& thumbnail : display.thumbnails)
        for (auto& point : thumbnail)
            publish (point, 0.0f);

    windowRms.fill (0.0f);
    levelerGain = levelerTarget = 1.0f;
    quantGateOpen = true;
}

inline void ChopperChannel::advancePlayback() noexcept
{
    if (samplesSinceSwitch < std::numeric_limits<int>::max())
        ++samplesSinceSwitch;
    const auto sinceSwitch = samplesSinceSwitch;

    if (! crossfadeRunning())
    {
        const auto length = static_cast<float> (std::max (1, windowLength[static_cast<size_t> (playWindow)]));
        bool ended;
        if (playReverse)
        {
            playPosition -= rate;
            ended = playPosition < 0.0f;
        }
        else
        {
            playPosition += rate;
            ended = playPosition >= length;
        }

        if (ended)
        {
            if (zcReverse)
            {
                playPosition = playReverse ? 0.0f : length - 1.0f;
                playReverse = ! playReverse;
            }
            else
            {
                switchSegment (false, SwitchKind::natural);
            }
            return;
        }
    }

    if (retriggerPending)
    {
        retriggerPending = false;
        if (sinceSwitch >= minRetriggerGap)
            switchSegment (true, SwitchKind::retrigger);
        return;
    }

    if (glitchProb > 0.0f && sinceSwitch >= minGlitchGap && (quantAmount < 0.01f || quantGateOpen)
        && glitchProb * 0.001f > rng.uniform())
        switchSegment (true, SwitchKind::glitch);
}

float ChopperChannel::process (float x) noexcept
{
    const auto y = processSample (x, ToneStages::quantiserSteps (bitDepth));
    publishDisplay();
    return y;
}

void ChopperChannel::process (float* samples, int numSamples, const bool* retrigger, const bool* gateOpen) noexcept
{
    const auto steps = ToneStages::quantiserSteps (bitDepth);
    for (int i = 0; i < numSamples; ++i)
    {
        retriggerPending = retriggerPending || retrigger[i];
        quantGateOpen = gateOpen[i];
        samples[i] = processSample (samples[i], steps);
    }
    // The record's fields only change towards the values the last sample leaves, so
    // publishing those once is what a reader at the end of the run would see either way.
    publishDisplay();
}

inline float ChopperChannel::processSample (float x, float quantiserSteps) noexcept
{
    const auto h = ToneStages::sampleAndHold (x, srFactor, holdCounter, heldSample);
    const auto biased = h + dcOffset;

    if (std::abs (x) < silenceLevel && std::abs (previousInput) < silenceLevel)
    {
        silentCount = std::min (silentCount + 1, silenceLength + 1); // saturates: only "> 2000" matters
        isSilent = silentCount > silenceLength;
    }
    else
    {
        silentCount = 0;
        isSilent = false;
    }

    const auto p = previousBiased;
    previousInput = x;

    if (p < 0.0f && biased > 0.0f && recordEnabled)
        closeSegment();

    if (writeLength < capacity)
    {
        const auto fadeStart = capacity - endFadeLength;
        const auto gain = writeLength < fadeStart ? 1.0f
                                                  : 1.0f - static_cast<float> (writeLength - fadeStart) / static_cast<float> (endFadeLength);
        writableWindow (writeWindow)[writeLength] = gain * h;
        ++writeLength;
    }

    previousBiased = biased;

    if (isSilent)
        return 0.0f;

    float y;
    if (crossfadeRunning())
    {
        const auto incoming = readWindow (nextWindow, nextPosition);
        const auto outgoing = readWindow (playWindow, playPosition);
        const auto theta = static_cast<float> (crossfadePosition) / static_cast<float> (crossfadeLength) * FastMath::halfPi;
        y = outgoing * FastMath::quarterCosine (theta) + incoming * FastMath::quarterSine (theta);

        ++crossfadePosition;
        nextPosition += nextReverse ? -rate : rate;
        if (crossfadePosition >= crossfadeLength)
        {
            playPosition = nextPosition;
            playWindow = nextWindow;
            playReverse = nextReverse;
            nextWindow = -1;
        }
    }
    else
    {
        y = readWindow (playWindow, playPosition);
    }

    if (fadeInCount < fadeInLength)
    {
        y = y * static_cast<float> (fadeInCount) / static_cast<float> (fadeInLength);
        ++fadeInCount;
    }

    levelerTarget = ToneStages::levelerTarget (levelerAmount, windowRms[static_cast<size_t> (playWindow)]);
    levelerGain = levelerGain + (levelerTarget - levelerGain) * ToneStages::levelerGlide;
    y *= levelerGain;

    advancePlayback();

    if (bitDepth < 24)
        y = ToneStages::quantise (y, quantiserSteps);

    return y;
}

void ChopperChannel::closeSegment() noexcept
{
    if (writeLength > 1)
        applySegmentTaper (writableWindow (writeWindow), std::min (writeLength, capacity), taperFraction);

    windowLength[static_cast<size_t> (writeWindow)] = std::max (1, writeLength);
    analyseWindow (writeWindow);
    writeLength = 0;
    writeWindow = (writeWindow + 1) % numWindows;
}

void ChopperChannel::switchSegment (bool resetFadeIn, SwitchKind kind) noexcept
{
    if (kind == SwitchKind::natural && crossfadeRunning())
        return;

    const auto cap = kind == SwitchKind::natural ? maxCrossfade
                   : kind == SwitchKind::glitch  ? std::min (maxCrossfade, 32)
                                                 : std::min (maxCrossfade, 64);

    auto target = ((writeWindow - 1) % numWindows + numWindows) % numWindows;
    if (chaos > 0.001f && numWindows != 1 && chaos > rng.uniform())
    {
        target = playWindow;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto k = static_cast<int> (rng.uniformInt (static_cast<std::uint32_t> (numWindows)));
            if (windowLength[static_cast<size_t> (k)] > 1)
            {
                target = k;
                break;
            }
        }
    }

    const auto reverse = reverseProb > 0.0f && reverseProb > rng.uniform();
    const auto incomingLength = std::max (1, windowLength[static_cast<size_t> (target)]);
    const auto currentLength = windowLength[static_cast<size_t> (playWindow)];

    nextWindow = target;
    crossfadePosition = 0;
    crossfadeLength = std::max (8, std::min (cap, static_cast<int> (0.25 * std::min (incomingLength, currentLength))));
    nextPosition = reverse ? static_cast<float> (incomingLength - 1) : 0.0f;
    nextReverse = reverse;
    samplesSinceSwitch = 0;
    if (resetFadeIn)
        fadeInCount = 0;
}

void ChopperChannel::analyseWindow (int window) noexcept
{
    const auto length = std::min (capacity, std::max (1, windowLength[static_cast<size_t> (window)]));
    const auto* s = windowData (window);

    auto& thumbnail = display.thumbnails[static_cast<size_t> (window)];
    for (int k = 0; k < SegmentDisplayState::thumbnailPoints; ++k)
        publish (thumbnail[static_cast<size_t> (k)], s[std::min (length - 1, k * length / SegmentDisplayState::thumbnailPoints)]);

    const auto stride = std::max (1, length / 256);
    auto sum = 0.0f;
    auto count = 0;
    for (int i = 0; i < length; i += stride)
    {
        sum += s[i] * s[i];
        ++count;
    }
    windowRms[static_cast<size_t> (window)] = std::sqrt (sum / static_cast<float> (count));
}

void ChopperChannel::publishDisplay() noexcept
{
    publish (display.playWindow, static_cast<std::int32_t> (playWindow));
    publish (display.writeWindow, static_cast<std::int32_t> (writeWindow));
    publish (display.writeProgress,
             static_cast<float> (writeLength) / static_cast<float> (std::max (1, windowLength[static_cast<size_t> (writeWindow)])));
}

SegmentDisplayState ChopperChannel::getDisplayState() const noexcept
{
    SegmentDisplayState copy;
    copy.playWindow = peek (display.playWindow);
    copy.writeWindow = peek (display.writeWindow);
    copy.writeProgress = peek (display.writeProgress);
    for (size_t w = 0; w < copy.thumbnails.size(); ++w)
        for (size_t k = 0; k < copy.thumbnails[w].size(); ++k)
            copy.thumbnails[w][k] = peek (display.thumbnails[w][k]);
    return copy;
}
