/*
 * Streams audio through a libsoxr converter. write appends samples to the pending buffer, and read
 * hands the untaken part to the library and collects what it makes. After finish, read flushes the
 * filter and then pads with silence. pendingStart and pendingEnd bound the untaken samples: read
 * only advances pendingStart, and write moves the rest to the front before appending.
 */
#include "Resampler.h"

#include "RenderError.h"

#include <soxr.h>

#include <array>
#include <cmath>
#include <cstring>

namespace
{
// Sizes the per-channel pointer arrays in read, and the constructor asserts that the channel count
// fits.
constexpr int maxChannels = 2;
} // namespace

void StreamingResampler::Deleter::operator() (soxr* converter) const
{
    soxr_delete (converter);
}

// speedRatio is input samples per output sample, so 44100 to 48000 Hz gives 0.91875.
StreamingResampler::StreamingResampler (int numChannels, double fromRate, double toRate)
    : speedRatio (fromRate / toRate)
    , pending (numChannels, 0)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    // The _S formats use split channels, one pointer per channel, which matches the layout of
    // AudioBuffer.
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_HQ, 0);
    const auto runtime = soxr_runtime_spec (1); // a render uses one core; --jobs uses the others
    soxr_error_t error = nullptr;
    converter.reset (
        soxr_create (fromRate, toRate, static_cast<unsigned> (numChannels), &error, &io, &quality, &runtime));
    // The library reports failure as a message string, and a null error means the converter was
    // made.
    if (error != nullptr)
        throw RenderError ("cannot convert " + juce::String (fromRate) + " Hz to " + juce::String (toRate) +
                           " Hz: " + error);
}

juce::int64 StreamingResampler::convertedLength (juce::int64 inputLength) const
{
    // For example, 44100 input samples at a ratio of 0.91875 give 48000 output samples.
    return std::llround (static_cast<double> (inputLength) / speedRatio);
}

void StreamingResampler::write (const juce::AudioBuffer<float>& source, int numSamples)
{
    // What was taken leaves the front once, here, rather than after every read.
    const auto kept = pendingEnd - pendingStart;
    // memmove is used because the kept samples and the front of the buffer can overlap.
    if (pendingStart > 0)
        for (int channel = 0; channel < pending.getNumChannels(); ++channel)
            std::memmove (pending.getWritePointer (channel), pending.getReadPointer (channel, pendingStart),
                          static_cast<size_t> (kept) * sizeof (float));
    pendingStart = 0;
    pendingEnd = kept;

    // The buffer grows only when the kept samples and the new ones do not fit, and the kept ones
    // are preserved.
    if (pendingEnd + numSamples > pending.getNumSamples())
        pending.setSize (pending.getNumChannels(), pendingEnd + numSamples, true, false, true);
    for (int channel = 0; channel < pending.getNumChannels(); ++channel)
        pending.copyFrom (channel, pendingEnd, source, channel, 0, numSamples);
    pendingEnd += numSamples;
}

int StreamingResampler::read (juce::AudioBuffer<float>& destination, int startSample, int maxSamples)
{
    const auto channels = pending.getNumChannels();
    auto produced = 0;
    // Before finish this can return fewer than maxSamples, and the caller then writes more input
    // and reads again.
    while (produced < maxSamples && !drained)
    {
        std::array<const float*, maxChannels> in{};
        std::array<float*, maxChannels> out{};
        for (int channel = 0; channel < channels; ++channel)
        {
            in[static_cast<size_t> (channel)] = pending.getReadPointer (channel, pendingStart);
            out[static_cast<size_t> (channel)] = destination.getWritePointer (channel, startSample + produced);
        }

        // Once the input has ended and all of it is taken, no input at all tells the library to
        // play out what its filter still holds.
        const auto available = pendingEnd - pendingStart;
        const auto flushing = finished && available == 0;
        size_t used = 0, made = 0;
        soxr_process (converter.get(), flushing ? nullptr : in.data(), static_cast<size_t> (available), &used,
                      out.data(), static_cast<size_t> (maxSamples - produced), &made);
        // The library can take input without making any output yet while its filter fills.
        pendingStart += static_cast<int> (used);
        produced += static_cast<int> (made);

        // Neither input taken nor output made: during a flush this means the filter is empty, and
        // otherwise the pending input is used up.
        if (made == 0 && used == 0)
        {
            drained = flushing;
            if (!drained)
                break; // more input is needed
        }
    }

    // Past the end of what the input converts to, silence.
    if (drained && produced < maxSamples)
    {
        for (int channel = 0; channel < channels; ++channel)
            destination.clear (channel, startSample + produced, maxSamples - produced);
        produced = maxSamples;
    }
    return produced;
}
