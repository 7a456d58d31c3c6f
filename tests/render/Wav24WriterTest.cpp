// The renderer turns its float samples into 24-bit WAV data itself, for speed; its files must
// hold exactly what the framework's own float path writes, whatever the samples are.

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
template <typename Write> juce::MemoryBlock wavBytes (int channels, Write&& write)
{
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        new juce::MemoryOutputStream (bytes, false), 48000.0, static_cast<unsigned int> (channels), 24, {}, 0));
    write (std::move (writer));
    return bytes;
}
} // namespace

TEST (RenderWavWriter, WritesWhatTheFrameworksFloatPathWrites)
{
    // Full scale, just inside and beyond it, half a 24-bit step and less, infinities and NaN,
    // then a stretch of ordinary samples longer than the piece the writer converts at a time.
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto belowOne = std::nextafter (1.0f, 0.0f);
    std::vector<float> samples{0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               1.0f,
                               -1.0f,
                               belowOne,
                               -belowOne,
                               1.0001f,
                               -1.0001f,
                               3.0f,
                               -7.5f,
                               0.5f / 8388608.0f,
                               -0.5f / 8388608.0f,
                               1.5f / 8388608.0f,
                               1.0e-30f,
                               infinity,
                               -infinity,
                               nan,
                               -nan};
    juce::Random random (22);
    while (samples.size() < 10000)
        samples.push_back (2.4f * random.nextFloat() - 1.2f);

    juce::AudioBuffer<float> audio (2, static_cast<int> (samples.size()));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, samples[static_cast<size_t> (i)]);
        audio.setSample (1, i, samples[samples.size() - 1 - static_cast<size_t> (i)]);
    }

    const auto expected =
        wavBytes (2, [&] (std::unique_ptr<juce::AudioFormatWriter> writer)
                  { ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples())); });
    const auto written = wavBytes (2,
                                   [&] (std::unique_ptr<juce::AudioFormatWriter> writer)
                                   {
                                       Wav24Writer ours (std::move (writer), 2);
                                       ASSERT_TRUE (ours.write (audio, audio.getNumSamples()));
                                       ASSERT_TRUE (ours.close());
                                   });
    ASSERT_EQ (written.getSize(), expected.getSize());
    EXPECT_TRUE (written == expected);
}
