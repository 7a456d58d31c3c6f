#include "engine/ChopperChannel.h"

#include "engine/RunSearch.h"
#include "engine/SegmentTaper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr float silenceLevel = 1.0e-6f;
constexpr int silenceLength = 2000;
constexpr int fadeInLength = 64;
constexpr int endFadeLength = 4100;

// The equal-power gains cos (theta) and sin (theta), theta = position / length x pi / 2, of
// every position of every crossfade length a switch can give (8 to 128), worked out once.
class CrossfadeGains
{
public:
    static constexpr int shortest = 8;
    static constexpr int longest = ChopperChannel::maxCrossfade;

    CrossfadeGains()
    {
        auto next = 0;
        for (int length = shortest; length <= longest; ++length)
        {
            start[static_cast<size_t> (length)] = next;
            for (int position = 0; position < length; ++position, ++next)
            {
                const auto theta = static_cast<float> (position) / static_cast<float> (length) * 1.57079632679490f;
                gains[static_cast<size_t> (next)] = { cosf (theta), sinf (theta) };
            }
        }
    }

    struct Pair
    {
        float outgoing;
        float incoming;
    };

    const Pair& at (int length, int position) const noexcept
    {
        return gains[static_cast<size_t> (start[static_cast<size_t> (length)] + position)];
    }

private:
    std::array<int, longest + 1> start {};
    std::array<Pair, (longest * (longest + 1) - (shortest - 1) * shortest) / 2> gains {};
};

const CrossfadeGains crossfadeGains;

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
    auto gain = levelerGain;
    const auto y = ToneStages::BitQuantiser (bitDepth) (processSample (x, gain));
    levelerGain = gain;
    publishDisplay();
    return y;
}

void ChopperChannel::process (float* samples, int numSamples, const bool* retrigger, const bool* gateOpen) noexcept
{
    // Only the leveler touches its gain, so it is carried in a register through the block
    // instead of being stored and reloaded every sample.
    auto gain = levelerGain;
    for (int i = 0; i < numSamples;)
    {
        // A plain run goes as far as it can. The sample that stops it goes to the steady run
        // alone, so that another plain run can follow; where none starts, the steady run goes
        // on to its own end. A sample the steady run stops at is an event, for processSample.
        const auto plainEnd = processPlainRun (samples, i, numSamples, retrigger, gateOpen, gain);
        const auto steadyEnd = plainEnd > i ? std::min (numSamples, plainEnd + 1) : numSamples;
        i = processSteadyRun (samples, plainEnd, steadyEnd, retrigger, gateOpen, gain);
        if (i > plainEnd || i == numSamples)
            continue;

        retriggerPending = retriggerPending || retrigger[i];
        quantGateOpen = gateOpen[i];
        samples[i] = processSample (samples[i], gain);
        ++i;
    }
    levelerGain = gain;

    // The quantiser keeps no state, so it runs over the whole run afterwards, vectorised,
    // instead of lengthening every sample's chain of dependent steps.
    ToneStages::BitQuantiser (bitDepth).apply (samples, numSamples);

    // The record's fields only change towards the values the last sample leaves, so
    // publishing those once is what a reader at the end of the run would see either way.
    publishDisplay();
}

// The samples of a steady run that need none of its checks but the end of the segment,
// while the window being recorded is not read: no retrigger, no input near silence, no
// crossing that closes a segment, no random draw due, no crossfade completing, no end fade.
// Which samples those are is found first, in loops that decide nothing per sample and
// vectorise; the loop that records and reads then tests only the end of the segment.
// Returns the index of the first sample it did not process (start when it processed none).
// Like processSteadyRun, it restates processSample: change them together.
int ChopperChannel::processPlainRun (float* samples, int start, int end, const bool* retrigger, const bool* gateOpen,
                                     float& levelerGainOfBlock) noexcept
{
    const auto fading = crossfadeRunning();
    if (retriggerPending || start >= end || playWindow == writeWindow || (fading && nextWindow == writeWindow))
        return start;

    auto limit = std::min (end, start + std::max (0, capacity - endFadeLength - writeLength));
    if (fading)
        limit = std::min (limit, start + std::max (0, crossfadeLength - 1 - crossfadePosition));
    if (glitchProb > 0.0f)
    {
        const auto firstDraw = start + std::max (0, minGlitchGap - 1 - samplesSinceSwitch);
        if (quantAmount < 0.01f)
            limit = std::min (limit, firstDraw);
        else if (firstDraw < limit)
            limit = firstSet (gateOpen, firstDraw, limit);
    }
    limit = firstSet (retrigger, start, limit);
    if (limit == start)
        return start;

    // The input is taken (held) at every factor-th sample, the first after firstTake samples.
    // A sample near silence may begin a silence; a taken value whose biased value rises above
    // zero from below closes a segment while recording. Not recording, no value is below
    // -infinity. Only taken samples change the held value, so only they can cross.
    const auto factor = srFactor;
    const auto firstTake = std::max (0, factor - 1 - holdCounter);
    const auto* const x = samples + start;
    const auto offset = dcOffset;
    const auto crossingBelow = recordEnabled ? 0.0f : -std::numeric_limits<float>::infinity();
    const auto nearSilence = [] (float value) { return static_cast<int> (std::abs (value) < silenceLevel); };
    const auto crosses = [offset, crossingBelow] (float biasedBefore, float taken)
    { return static_cast<int> (biasedBefore < crossingBelow) & static_cast<int> (taken + offset > 0.0f); };

    if ((nearSilence (x[0]) | crosses (previousBiased, firstTake == 0 ? x[0] : heldSample)) != 0)
        return start;
    auto length = limit - start;
    if (factor == 1)
        length = firstWhere (1, length, [&] (int k) { return nearSilence (x[k]) | crosses (x[k - 1] + offset, x[k]); });
    else
    {
        length = firstWhere (1, length, [&] (int k) { return nearSilence (x[k]); });
        for (auto take = firstTake == 0 ? factor : firstTake; take < length; take += factor)
            if (crosses ((take - factor >= firstTake ? x[take - factor] : heldSample) + offset, x[take]) != 0)
                length = take;
    }
    limit = start + length;

    auto gain = levelerGainOfBlock;
    auto position = playPosition;
    auto incomingPosition = nextPosition;
    auto fadeIn = fadeInCount;
    auto lastInput = previousInput;
    auto held = heldSample;
    auto nextTake = firstTake;

    const auto playLength = static_cast<float> (std::max (1, windowLength[static_cast<size_t> (playWindow)]));
    const auto target = ToneStages::levelerTarget (levelerAmount, windowRms[static_cast<size_t> (playWindow)]);
    const auto gainSettled = std::equal_to<float>() (gain + (target - gain) * ToneStages::levelerGlide, gain);
    const SegmentReader readPlaying (windowData (playWindow), segmentLength (playWindow));
    const auto incomingWindow = fading ? nextWindow : playWindow;
    const SegmentReader readIncoming (windowData (incomingWindow), segmentLength (incomingWindow));
    const auto reverse = playReverse;
    const auto step = playReverse ? -rate : rate;
    const auto incomingStep = nextReverse ? -rate : rate;
    const auto outgoing = fading ? readPlaying (position) : 0.0f;
    const auto* const gains = fading ? &crossfadeGains.at (crossfadeLength, crossfadePosition) : nullptr;

    // No sample of the run reaches the window's end fade, so each is recorded as it is held.
    auto* const record = writableWindow (writeWindow) + writeLength;
    const auto planned = limit - start;
    auto n = 0;
    // One loop for each combination of crossfading, gliding and holding, so that none of them
    // is decided per sample.
    const auto render = [&] (auto crossfading, auto gliding, auto holding)
    {
        for (; n < planned; ++n)
        {
            auto nextPlayPosition = position;
            float y;
            if constexpr (crossfading)
            {
                y = outgoing * gains[n].outgoing + readIncoming (incomingPosition) * gains[n].incoming;
                incomingPosition += incomingStep;
            }
            else
            {
                nextPlayPosition = position + step;
                if (reverse ? nextPlayPosition < 0.0f : nextPlayPosition >= playLength)
                    break;
                // Forwards a run starts at or after 0 and stops before the end: nothing wraps.
                y = reverse ? readPlaying (position) : readPlaying.within (position);
            }

            if (fadeIn < fadeInLength)
            {
                y = y * static_cast<float> (fadeIn) / static_cast<float> (fadeInLength);
                ++fadeIn;
            }

            if constexpr (gliding)
                gain = gain + (target - gain) * ToneStages::levelerGlide;
            lastInput = x[n];
            if (! holding || n == nextTake)
            {
                held = lastInput;
                nextTake += factor;
            }
            record[n] = held;
            samples[start + n] = y * gain;
            position = nextPlayPosition;
        }
    };
    const auto renderHolding = [&] (auto crossfading, auto gliding)
    {
        if (factor == 1)
            render (crossfading, gliding, std::false_type {});
        else
            render (crossfading, gliding, std::true_type {});
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (fading)
        gainSettled ? renderHolding (Yes {}, No {}) : renderHolding (Yes {}, Yes {});
    else
        gainSettled ? renderHolding (No {}, No {}) : renderHolding (No {}, Yes {});
    levelerGainOfBlock = gain;
    if (n == 0)
        return start;

    heldSample = held;
    holdCounter = n <= firstTake ? holdCounter + n : (n - 1 - firstTake) % factor;
    previousInput = lastInput;
    previousBiased = held + offset;
    silentCount = 0;
    isSilent = false;
    writeLength += n;
    playPosition = position;
    nextPosition = incomingPosition;
    if (fading)
        crossfadePosition += n;
    samplesSinceSwitch = std::min (samplesSinceSwitch, std::numeric_limits<int>::max() - n) + n; // saturates
    fadeInCount = fadeIn;
    quantGateOpen = gateOpen[start + n - 1];
    levelerTarget = target;
    return start + n;
}

// The same steps as processSample for the samples in which nothing happens but recording
// and reading: no segment closes, no segment ends, no crossfade completes, no retrigger
// or random draw is due. The state lives in locals meanwhile. It stops, before touching
// anything, at the first sample that needs more, and returns its index.
// It restates processSample for speed: a change to one (or to what it calls) is made in both.
// ChopperChannelTest's BlockProcessingEqualsSampleBySample holds them to the same output,
// with a case for every way into and out of this loop.
int ChopperChannel::processSteadyRun (float* samples, int start, int end, const bool* retrigger, const bool* gateOpen,
                                      float& levelerGainOfBlock) noexcept
{
    if (retriggerPending)
        return start;

    // A copy, so that the stores into the windows and the output cannot be taken to alias it.
    auto gain = levelerGainOfBlock;

    auto held = heldSample;
    auto hold = holdCounter;
    auto lastInput = previousInput;
    auto lastBiased = previousBiased;
    auto quietRun = silentCount;
    auto silent = isSilent;
    auto written = writeLength;
    auto position = playPosition;
    auto incomingPosition = nextPosition;
    auto fadePosition = crossfadePosition;
    auto sinceSwitch = samplesSinceSwitch;
    auto fadeIn = fadeInCount;
    auto played = false;

    const auto fading = crossfadeRunning();
    const auto playLength = static_cast<float> (std::max (1, windowLength[static_cast<size_t> (playWindow)]));
    const auto target = ToneStages::levelerTarget (levelerAmount, windowRms[static_cast<size_t> (playWindow)]);
    // Once the glide has come as close to its target as a float step can take it, the gain
    // no longer changes: the run then skips the step, and its chain of dependent operations
    // through every sample, with the same result.
    const auto gainSettled = std::equal_to<float>() (gain + (target - gain) * ToneStages::levelerGlide, gain);
    const auto glitchesPossible = glitchProb > 0.0f;
    const auto gateIgnored = quantAmount < 0.01f;
    const auto fadeStart = capacity - endFadeLength;
    auto* const record = writableWindow (writeWindow);
    const auto* const playing = windowData (playWindow);
    const auto playingLength = segmentLength (playWindow);
    const SegmentReader readPlaying (playing, playingLength);
    const SegmentReader readIncoming (fading ? windowData (nextWindow) : playing,
                                      fading ? segmentLength (nextWindow) : playingLength);

    // The settings, in locals: a member could be changed by any store into the windows or
    // the output as far as the compiler can tell, and would be loaded again every sample.
    const auto holdFactor = srFactor;
    const auto offset = dcOffset;
    const auto recording = recordEnabled;
    const auto reverse = playReverse;
    const auto step = playReverse ? -rate : rate;
    const auto incomingStep = nextReverse ? -rate : rate;

    // While fading out, the outgoing voice reads one fixed position: unless the recording
    // can reach it (playing the window being written), its value is read once.
    const auto outgoingHeld = fading && playWindow != writeWindow;
    const auto heldOutgoing = outgoingHeld ? readPlaying (position) : 0.0f;

    auto i = start;
    for (; i < end; ++i)
    {
        const auto x = samples[i];
        if (retrigger[i])
            break;

        auto nextHold = hold + 1;
        auto nextHeld = held;
        if (nextHold >= holdFactor)
        {
            nextHeld = x;
            nextHold = 0;
        }
        const auto biased = nextHeld + offset;
        if (lastBiased < 0.0f && biased > 0.0f && recording)
            break;

        const auto quiet = std::abs (x) < silenceLevel && std::abs (lastInput) < silenceLevel;
        const auto nextQuietRun = quiet ? std::min (quietRun + 1, silenceLength + 1) : 0;
        const auto nextSilent = nextQuietRun > silenceLength;

        auto nextPlayPosition = position;
        const auto nextSinceSwitch = sinceSwitch < std::numeric_limits<int>::max() ? sinceSwitch + 1 : sinceSwitch;
        if (! nextSilent)
        {
            if (fading)
            {
                if (fadePosition + 1 >= crossfadeLength)
                    break;
            }
            else
            {
                nextPlayPosition = position + step; // adding the negated rate subtracts it exactly
                if (reverse ? nextPlayPosition < 0.0f : nextPlayPosition >= playLength)
                    break;
            }
            if (glitchesPossible && nextSinceSwitch >= minGlitchGap && (gateIgnored || gateOpen[i]))
                break;
        }

        hold = nextHold;
        held = nextHeld;
        quietRun = nextQuietRun;
        silent = nextSilent;
        lastInput = x;
        if (written < capacity)
        {
            const auto fade = written < fadeStart ? 1.0f
                                                  : 1.0f - static_cast<float> (written - fadeStart) / static_cast<float> (endFadeLength);
            record[written] = fade * held;
            ++written;
        }
        lastBiased = biased;

        if (silent)
        {
            samples[i] = 0.0f;
            continue;
        }

        float y;
        if (fading)
        {
            const auto& gains = crossfadeGains.at (crossfadeLength, fadePosition);
            const auto outgoing = outgoingHeld ? heldOutgoing : readPlaying (position);
            y = outgoing * gains.outgoing + readIncoming (incomingPosition) * gains.incoming;
            ++fadePosition;
            incomingPosition += incomingStep;
        }
        else
        {
            y = readPlaying (position);
        }

        if (fadeIn < fadeInLength)
        {
            y = y * static_cast<float> (fadeIn) / static_cast<float> (fadeInLength);
            ++fadeIn;
        }

        if (! gainSettled)
            gain = gain + (target - gain) * ToneStages::levelerGlide;
        y *= gain;
        played = true;

        position = nextPlayPosition;
        sinceSwitch = nextSinceSwitch;
        samples[i] = y;
    }

    levelerGainOfBlock = gain;
    if (i > start)
    {
        heldSample = held;
        holdCounter = hold;
        previousInput = lastInput;
        previousBiased = lastBiased;
        silentCount = quietRun;
        isSilent = silent;
        writeLength = written;
        playPosition = position;
        nextPosition = incomingPosition;
        crossfadePosition = fadePosition;
        samplesSinceSwitch = sinceSwitch;
        fadeInCount = fadeIn;
        quantGateOpen = gateOpen[i - 1];
        if (played)
            levelerTarget = target;
    }
    return i;
}

// processSteadyRun restates these steps for uneventful samples: change both together.
inline float ChopperChannel::processSample (float x, float& gain) noexcept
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
        const auto fade = writeLength < fadeStart ? 1.0f
                                                  : 1.0f - static_cast<float> (writeLength - fadeStart) / static_cast<float> (endFadeLength);
        writableWindow (writeWindow)[writeLength] = fade * h;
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
        const auto& gains = crossfadeGains.at (crossfadeLength, crossfadePosition);
        y = outgoing * gains.outgoing + incoming * gains.incoming;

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
    gain = gain + (levelerTarget - gain) * ToneStages::levelerGlide;
    y *= gain;

    advancePlayback();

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
    const auto length = segmentLength (window);
    const auto* s = windowData (window);

    auto& thumbnail = display.thumbnails[static_cast<size_t> (window)];
    for (int k = 0; k < SegmentDisplayState::thumbnailPoints; ++k)
        publish (thumbnail[static_cast<size_t> (k)], s[std::min (length - 1, k * length / SegmentDisplayState::thumbnailPoints)]);

    // Four running sums instead of one keep the additions from waiting on each other.
    const auto stride = std::max (1, length / 256);
    const auto count = (length + stride - 1) / stride;
    float sums[4] {};
    auto k = 0;
    for (; k + 4 <= count; k += 4)
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto v = s[(k + lane) * stride];
            sums[lane] += v * v;
        }
    for (; k < count; ++k)
        sums[0] += s[k * stride] * s[k * stride];
    const auto sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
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
