#include "plugin/BrammoltProcessor.h"

#include "helpers/TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

void setParameter (BrammoltProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void switchEverythingOn (BrammoltProcessor& processor)
{
    namespace id = ParameterIds;
    setParameter (processor, id::glitchProb, 1.0f);
    setParameter (processor, id::chaos, 0.5f);
    setParameter (processor, id::reverseProb, 0.5f);
    setParameter (processor, id::rate, 1.5f);
    setParameter (processor, id::syncOn, 1.0f);
    setParameter (processor, id::quant, 0.5f);
    setParameter (processor, id::trans, 0.5f);
    setParameter (processor, id::leveler, 1.0f);
    setParameter (processor, id::bitDepth, 8.0f);
    setParameter (processor, id::srReduction, 4.0f);
    setParameter (processor, id::drive, 4.0f);
}

// Ten seconds of a bass note with an overtone, a little noise and a beat of accents,
// so that segments close, transients fire and silence never sets in.
std::vector<float> musicLikeInput()
{
    std::vector<float> signal (static_cast<size_t> (sampleRate * 10));
    juce::Random random (1);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        const auto accent = std::exp (-std::fmod (t, 0.25) * 20.0);
        signal[i] = static_cast<float> ((0.3 + 0.4 * accent) * (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                                                + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t))
                                        + 0.01 * (random.nextDouble() - 0.5));
    }
    return signal;
}

// ns per sample frame (both channels) and how many times faster than real time.
void reportRealTime (benchmark::State& state, int blockSize)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns/frame"] = benchmark::Counter (frames / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x real time"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void processStereo (benchmark::State& state, bool everythingOn)
{
    constexpr int blockSize = 512;
    BrammoltProcessor processor;
    if (everythingOn)
        switchEverythingOn (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    for (auto& channel : processor.channels)
        channel.seed (7);

    const auto input = musicLikeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > input.size())
            position = 0;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data() + position, blockSize);
        position += blockSize;

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTime (state, blockSize);
}

void BM_ProcessBlockDefaults (benchmark::State& state) { processStereo (state, false); }
void BM_ProcessBlockEverythingOn (benchmark::State& state) { processStereo (state, true); }

// One chopper channel alone with every channel stage working, in runs of 256 samples as the
// pipeline feeds it: where most of the time of a block goes.
void BM_ChannelEverythingOn (benchmark::State& state)
{
    constexpr int runLength = 256;
    ChopperChannel channel;
    channel.prepare (sampleRate);
    channel.seed (3);
    channel.rate = 1.5f;
    channel.chaos = 0.5f;
    channel.glitchProb = 1.0f;
    channel.reverseProb = 0.5f;
    channel.bitDepth = 8;
    channel.srFactor = 4;
    channel.levelerAmount = 1.0f;
    channel.quantAmount = 0.5f;

    const auto input = musicLikeInput();
    std::vector<float> run (runLength);
    bool retrigger[runLength] {};
    bool gateOpen[runLength];
    size_t position = 0;
    int sample = 0;

    for (auto _ : state)
    {
        if (position + runLength > input.size())
            position = 0;
        std::copy_n (input.begin() + static_cast<std::ptrdiff_t> (position), runLength, run.begin());
        position += runLength;
        for (int i = 0; i < runLength; ++i, ++sample)
        {
            gateOpen[i] = sample % 12000 < 256;
            retrigger[i] = sample % 12000 == 0;
        }
        channel.process (run.data(), runLength, retrigger, gateOpen);
        benchmark::DoNotOptimize (run.data());
    }
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * runLength / 1.0e9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A 64-sample block in which both channels close a full two-second segment: the taper
// and the analysis of 96000 samples each fall into this one block.
void BM_WorstBlockSegmentClose (benchmark::State& state)
{
    constexpr int blockSize = 64;
    BrammoltProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto samplesToFill = static_cast<int> (2.0 * sampleRate) + blockSize;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int done = 0; done < samplesToFill; done += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), -0.5f, blockSize);
            processor.processBlock (buffer, midi);
        }
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, blockSize);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto blockSeconds = blockSize / sampleRate;
    state.counters["% of block"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSeconds / 100.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_ProcessBlockDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChannelEverythingOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WorstBlockSegmentClose)->Unit (benchmark::kMicrosecond)->Iterations (200);

int main (int argc, char** argv)
{
    // The processor's preset library looks below HOME; keep the user's folder out of it.
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
