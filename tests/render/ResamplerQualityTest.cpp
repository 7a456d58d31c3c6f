// The renderer's sample-rate converter against JUCE's windowed-sinc interpolator, the
// framework's best, which it replaced: in both directions between 48 and 96 kHz it must be at
// least as flat in the passband, as clean on a 1 kHz tone, and reject at least as much of what
// lies beyond the lower rate's Nyquist frequency.

#include "WholeBufferResampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double lowRate = 48000.0;
constexpr double highRate = 96000.0;
constexpr double edgeSeconds = 0.1; // both converters' start and end transients are left out
// Both converters keep the gain within millionths of a decibel over the band, below what the
// measurement tells apart; a spread under this counts as flat.
constexpr double flatDecibels = 0.001;

using Converter = std::function<juce::AudioBuffer<float> (const juce::AudioBuffer<float>&, double, double)>;

// The interpolator over the whole buffer, its own delay taken out.
juce::AudioBuffer<float> throughWindowedSinc (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    const auto speedRatio = fromRate / toRate;
    const auto length = static_cast<int> (std::llround (source.getNumSamples() / speedRatio));
    juce::AudioBuffer<float> result (source.getNumChannels(), length);
    std::vector<float> padded (static_cast<size_t> (source.getNumSamples()) + 1, 0.0f);
    const auto available = static_cast<int> (padded.size());
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        std::copy_n (source.getReadPointer (channel), source.getNumSamples(), padded.begin());
        juce::WindowedSincInterpolator interpolator;
        auto primer = 0.0f;
        const auto used = interpolator.process (juce::WindowedSincInterpolator::getBaseLatency(), padded.data(),
                                                &primer, 1, available, 0);
        interpolator.process (speedRatio, padded.data() + used, result.getWritePointer (channel), length,
                              available - used, 0);
    }
    return result;
}

// A sine of amplitude 0.5 whose phase at t seconds is phase (t).
using Phase = std::function<double (double)>;

juce::AudioBuffer<float> sine (double sampleRate, double seconds, const Phase& phase)
{
    juce::AudioBuffer<float> audio (1, static_cast<int> (seconds * sampleRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * static_cast<float> (std::sin (phase (i / sampleRate))));
    return audio;
}

Phase steady (double hz)
{
    return [hz] (double t) { return twoPi * hz * t; };
}

// An exponential sweep over the audible band.
constexpr double sweepFrom = 20.0, sweepTo = 20000.0, sweepSeconds = 8.0;

Phase sweep()
{
    const auto growth = std::log (sweepTo / sweepFrom) / sweepSeconds;
    return [growth] (double t) { return twoPi * sweepFrom * (std::exp (growth * t) - 1.0) / growth; };
}

// The sine with the given phase that fits audio between two times best (least squares): its amplitude, and the level of
// everything else relative to it in dB.
struct Fit
{
    double amplitude;
    double residualDecibels;
};

Fit fitSine (const juce::AudioBuffer<float>& audio, double sampleRate, double fromSeconds, double toSeconds,
             const Phase& phase)
{
    const auto first = static_cast<int> (std::ceil (fromSeconds * sampleRate));
    const auto last = static_cast<int> (toSeconds * sampleRate);
    const auto n = static_cast<double> (last - first);
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (int i = first; i < last; ++i)
    {
        const auto p = phase (i / sampleRate);
        const auto c = std::cos (p), s = std::sin (p), x = static_cast<double> (audio.getSample (0, i));
        cc += c * c, ss += s * s, cs += c * s, xc += x * c, xs += x * s;
    }
    // a cos + b sin, from the normal equations
    const auto determinant = cc * ss - cs * cs;
    const auto a = (xc * ss - xs * cs) / determinant, b = (xs * cc - xc * cs) / determinant;

    double residual = 0;
    for (int i = first; i < last; ++i)
    {
        const auto p = phase (i / sampleRate);
        const auto error = audio.getSample (0, i) - a * std::cos (p) - b * std::sin (p);
        residual += error * error;
    }
    const auto amplitude = std::sqrt (a * a + b * b);
    return {amplitude, 10.0 * std::log10 (residual / n / (amplitude * amplitude / 2.0))};
}

double rms (const juce::AudioBuffer<float>& audio, double sampleRate, double fromSeconds, double toSeconds)
{
    const auto first = static_cast<int> (fromSeconds * sampleRate), last = static_cast<int> (toSeconds * sampleRate);
    double sum = 0;
    for (int i = first; i < last; ++i)
        sum += static_cast<double> (audio.getSample (0, i)) * audio.getSample (0, i);
    return std::sqrt (sum / (last - first));
}

struct Figures
{
    double ripple;    // dB, the gain's spread over the sweep, 20 Hz to 20 kHz, in 10 ms pieces
    double toneNoise; // dB below a 1 kHz tone: everything else the conversion made of it
    double rejection; // dB below the tone: what the conversion adds or lets through beyond 24 kHz
};

// Beyond 24 kHz: going up, a 15 kHz tone must not grow an image at 33 kHz; going down, a
// 30 kHz tone, which 48 kHz cannot hold, must not fold back to 18 kHz.
Figures measure (const Converter& convert, double fromRate, double toRate)
{
    Figures figures{};

    const auto swept = convert (sine (fromRate, sweepSeconds, sweep()), fromRate, toRate);
    auto lowest = 1.0e9, highest = -1.0e9;
    for (auto t = edgeSeconds; t + 0.01 < sweepSeconds - edgeSeconds; t += 0.01)
    {
        const auto gain =
            juce::Decibels::gainToDecibels (fitSine (swept, toRate, t, t + 0.01, sweep()).amplitude / 0.5);
        lowest = std::min (lowest, gain);
        highest = std::max (highest, gain);
    }
    figures.ripple = highest - lowest;

    const auto fitTone = [&] (double hz)
    {
        return fitSine (convert (sine (fromRate, 1.0, steady (hz)), fromRate, toRate), toRate, edgeSeconds,
                        1.0 - edgeSeconds, steady (hz));
    };
    figures.toneNoise = fitTone (1000.0).residualDecibels;
    if (toRate > fromRate)
        figures.rejection = fitTone (15000.0).residualDecibels;
    else
    {
        const auto above = sine (fromRate, 1.0, steady (30000.0));
        const auto folded = convert (above, fromRate, toRate);
        figures.rejection = juce::Decibels::gainToDecibels (rms (folded, toRate, edgeSeconds, 1.0 - edgeSeconds) /
                                                                rms (above, fromRate, edgeSeconds, 1.0 - edgeSeconds),
                                                            -400.0);
    }
    return figures;
}
} // namespace

TEST (RenderResampler, IsAtLeastAsGoodAsTheWindowedSincBothWays)
{
    for (const auto& [fromRate, toRate] : {std::pair{lowRate, highRate}, std::pair{highRate, lowRate}})
    {
        const auto direction = juce::String (fromRate / 1000.0) + " to " + juce::String (toRate / 1000.0) + " kHz";
        SCOPED_TRACE (direction);
        const auto ours = measure (resampleWhole, fromRate, toRate);
        const auto reference = measure (throughWindowedSinc, fromRate, toRate);
        std::cout << direction << ": ripple " << ours.ripple << " dB (windowed sinc " << reference.ripple
                  << "), 1 kHz noise and distortion " << ours.toneNoise << " dB (" << reference.toneNoise
                  << "), beyond Nyquist " << ours.rejection << " dB (" << reference.rejection << ")" << std::endl;

        EXPECT_LE (ours.ripple, std::max (reference.ripple, flatDecibels));
        EXPECT_LE (ours.toneNoise, reference.toneNoise);
        EXPECT_LE (ours.rejection, reference.rejection);
    }
}
