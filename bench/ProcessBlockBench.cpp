#include "plugin/BrammoltProcessor.h"

#include "BenchmarkWork.h"
#include "helpers/GridFixture.h"
#include "helpers/TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using benchmarkWork::musicLikeInput;
using benchmarkWork::sampleRate;

void setParameter (BrammoltProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void switchEverythingOn (BrammoltProcessor& processor)
{
    for (const auto& [id, value] : benchmarkWork::everythingOn)
        setParameter (processor, id, value);
}

// ns per sample frame (both channels) and how many times faster than real time.
void reportRealTime (benchmark::State& state, int blockSize)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns/frame"] = benchmark::Counter (frames / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x real time"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// With a host playing at 123.7 BPM, the grid locked to its timeline or counting on its own.
enum class Host
{
    none,
    playingFree,
    playingLocked
};

// The plug-in with its input, one block at a time.
class StereoEngine
{
public:
    StereoEngine (bool everythingOn, Host host)
    {
        if (everythingOn)
            switchEverythingOn (processor);
        transport.playing = true;
        transport.bpm = 123.7;
        if (host != Host::none)
            processor.setPlayHead (&transport);
        setParameter (processor, ParameterIds::gridLock, host == Host::playingLocked ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        for (auto& channel : processor.pipeline.channels)
            channel.seed (7);
    }

    ~StereoEngine() { processor.setPlayHead (nullptr); }

    void processBlock()
    {
        input.fill (buffer);
        processor.processBlock (buffer, midi);
        transport.ppq += blockSize * transport.bpm / (60.0 * sampleRate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    static constexpr auto blockSize = benchmarkWork::blockSize;

private:
    BrammoltProcessor processor;
    gridFixture::Transport transport;
    benchmarkWork::InputFeed input;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void processStereo (benchmark::State& state, bool everythingOn, Host host = Host::none)
{
    StereoEngine engine (everythingOn, host);
    for (auto _ : state)
        engine.processBlock();
    reportRealTime (state, StereoEngine::blockSize);
}

// The floors every figure above is read against, in the same run: the input fed the same
// way and written to an output, once as a plain stereo copy and once through the library's
// tanhf, one call per sample.
template <typename Shape>
class Floor
{
public:
    explicit Floor (Shape shapeToUse) : shape (shapeToUse) {}

    void processBlock()
    {
        input.fill (buffer);
        for (int c = 0; c < 2; ++c)
            shape (buffer.getReadPointer (c), output.getWritePointer (c), benchmarkWork::blockSize);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        benchmark::ClobberMemory();
    }

private:
    Shape shape;
    benchmarkWork::InputFeed input;
    juce::AudioBuffer<float> buffer { 2, benchmarkWork::blockSize }, output { 2, benchmarkWork::blockSize };
};

const auto stereoCopy = [] (const float* in, float* out, int n) { std::copy_n (in, n, out); };
const auto tanhPerSample = [] (const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = tanhf (in[i]);
};

template <typename Shape>
void processFloor (benchmark::State& state, Shape shape)
{
    Floor floor (shape);
    for (auto _ : state)
        floor.processBlock();
    reportRealTime (state, benchmarkWork::blockSize);
}

void BM_FloorStereoCopy (benchmark::State& state) { processFloor (state, stereoCopy); }
void BM_FloorTanhPerSample (benchmark::State& state) { processFloor (state, tanhPerSample); }

// The engine's time over the tanhf floor's, the two taking turns block by block so that both
// meet the same machine: a shared or throttled processor slows them alike.
void ratioToTanhFloor (benchmark::State& state, bool everythingOn)
{
    using Clock = std::chrono::steady_clock;
    StereoEngine engine (everythingOn, Host::none);
    Floor floor (tanhPerSample);
    Clock::duration engineTime {}, floorTime {};
    for (auto _ : state)
    {
        const auto start = Clock::now();
        floor.processBlock();
        const auto between = Clock::now();
        engine.processBlock();
        floorTime += between - start;
        engineTime += Clock::now() - between;
    }
    using Seconds = std::chrono::duration<double>;
    state.counters["x tanhf floor"] = Seconds (engineTime) / Seconds (floorTime);
}

void BM_RatioToTanhFloorDefaults (benchmark::State& state) { ratioToTanhFloor (state, false); }
void BM_RatioToTanhFloorEverythingOn (benchmark::State& state) { ratioToTanhFloor (state, true); }

void BM_ProcessBlockDefaults (benchmark::State& state) { processStereo (state, false); }
void BM_ProcessBlockEverythingOn (benchmark::State& state) { processStereo (state, true); }
void BM_ProcessBlockEverythingOnHostPlaying (benchmark::State& state) { processStereo (state, true, Host::playingFree); }
void BM_ProcessBlockEverythingOnGridLocked (benchmark::State& state) { processStereo (state, true, Host::playingLocked); }

// Ten minutes at 44.1 kHz and 123.7 BPM (5347.6 samples a 1/16) from the song's start, with
// Sync on from the first sample: how far each 1/16 boundary lies from where the song's grid
// puts it (between samples, mostly), counting on its own (state.range (0) == 0) or locked to
// the timeline.
// Boundaries are read from the output (see GridFixture.h), from the third second on.
void BM_GridErrorOverTenMinutes (benchmark::State& state)
{
    constexpr int rate = 44100, blockSize = 512;
    constexpr double bpm = 123.7;
    const auto samplesPerStep = 0.25 * 60.0 / bpm * rate;

    for (auto _ : state)
    {
        BrammoltProcessor processor;
        gridFixture::Transport transport;
        transport.playing = true;
        transport.bpm = bpm;
        processor.setPlayHead (&transport);
        for (const auto& [id, value] : { std::pair { ParameterIds::dryWet, 1.0f }, { ParameterIds::syncOn, 1.0f },
                                         { ParameterIds::subdivision, 2.0f },
                                         { ParameterIds::gridLock, state.range (0) == 0 ? 0.0f : 1.0f } })
            setParameter (processor, id, value);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto largestError = 0.0;
        auto previous = 1.0f;
        auto boundaries = 0;
        auto firstStep = -1.0;
        for (juce::int64 start = 0; start < 600 * rate; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, gridFixture::squareWave (start + i, rate));
            transport.ppq = static_cast<double> (start) * bpm / (60.0 * rate);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
            {
                const auto y = buffer.getSample (0, i);
                const auto boundary = static_cast<double> (start + i - 2); // a sample before the silent one
                if (juce::exactlyEqual (previous, 0.0f) && ! juce::exactlyEqual (y, 0.0f) && boundary >= 2.0 * rate)
                {
                    // The first boundary read is the nearest step; each later one the next.
                    if (firstStep < 0.0)
                        firstStep = std::round (boundary / samplesPerStep);
                    const auto step = firstStep + boundaries++;
                    largestError = std::max (largestError, std::abs (boundary - step * samplesPerStep));
                }
                previous = y;
            }
        }
        processor.setPlayHead (nullptr);
        state.counters["largest error (samples)"] = largestError;
        state.counters["boundaries"] = boundaries;
    }
}

// The locked grid's own work for a 512-sample block at 1/16, 123.7 BPM: finding the block's
// boundaries on the timeline.
void BM_TimelineGridBlock (benchmark::State& state)
{
    constexpr int blockSize = 512;
    constexpr double bpm = 123.7;
    TimelineGrid grid;
    auto ppq = 0.0;
    auto fired = 0;
    for (auto _ : state)
    {
        grid.start ({ ppq, bpm, std::floor (ppq / 4.0) * 4.0, 4.0 }, 0.25, sampleRate, blockSize);
        for (; grid.nextBoundary() < blockSize; grid.passBoundary())
            ++fired;
        ppq += blockSize * bpm / (60.0 * sampleRate);
    }
    benchmark::DoNotOptimize (fired);
}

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

BENCHMARK (BM_FloorStereoCopy)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FloorTanhPerSample)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnHostPlaying)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnGridLocked)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RatioToTanhFloorDefaults)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RatioToTanhFloorEverythingOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimelineGridBlock);
BENCHMARK (BM_GridErrorOverTenMinutes)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);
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
