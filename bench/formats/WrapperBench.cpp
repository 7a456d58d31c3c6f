// The audio callback through each plug-in format: the same settings, input and block size as
// brammolt_bench's BM_ProcessBlockDefaults and BM_ProcessBlockEverythingOn, which run the
// engine with no wrapper, so the two together give what each wrapper adds.

#include "hosting/HostedPlugin.h"

#include "BenchmarkWork.h"
#include "helpers/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using benchmarkWork::blockSize;
using benchmarkWork::sampleRate;

// The environment variable, when set, overrides the path fixed at build time; for example, a set
// BRAMMOLT_VST3 replaces BRAMMOLT_BUILT_VST3.
juce::File bundle (const char* variable, const char* built)
{
    const auto* path = std::getenv (variable);
    return juce::File (path != nullptr ? path : built);
}

void processThrough (benchmark::State& state, const juce::File& plugin, bool everythingOnSettings)
{
    juce::String error;
    const auto instance = HostedPlugin::load (plugin, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        // If the bundle fails to load, only this benchmark is marked failed, with the host's
        // message, and the others still run.
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    // Parameters are matched by their name, up to 100 characters. Without everythingOnSettings
    // nothing is set, so the plug-in runs on its defaults.
    for (const auto& [id, value] : benchmarkWork::everythingOn)
        for (auto* parameter : instance->getParameters())
            if (everythingOnSettings && parameter->getName (100) == benchmarkWork::factsOf (id).name)
                parameter->setValueNotifyingHost (benchmarkWork::normalised (id, value));
    // The changes are delivered before preparing, so the timed loop runs with the settings already
    // in place.
    HostedPlugin::deliverParameterChanges (*instance);
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    benchmarkWork::InputFeed input;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // processBlock works in place, so the input is written again before each block rather than
        // feeding the last output back in.
        input.fill (buffer);
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    instance->releaseResources();

    // kIsRate divides by the elapsed seconds and kInvert turns that over, which gives nanoseconds
    // per frame: 1000 blocks of 256 frames in 0.01 s are 256000 frames, about 39 ns each.
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns/frame"] =
        benchmark::Counter (frames / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlockDefaultsVst3 (benchmark::State& state)
{
    processThrough (state, bundle ("BRAMMOLT_VST3", BRAMMOLT_BUILT_VST3), false);
}

void BM_ProcessBlockDefaultsLv2 (benchmark::State& state)
{
    processThrough (state, bundle ("BRAMMOLT_LV2", BRAMMOLT_BUILT_LV2), false);
}

void BM_ProcessBlockEverythingOnVst3 (benchmark::State& state)
{
    processThrough (state, bundle ("BRAMMOLT_VST3", BRAMMOLT_BUILT_VST3), true);
}

void BM_ProcessBlockEverythingOnLv2 (benchmark::State& state)
{
    processThrough (state, bundle ("BRAMMOLT_LV2", BRAMMOLT_BUILT_LV2), true);
}
} // namespace

// Times are reported per processBlock call, in microseconds.
BENCHMARK (BM_ProcessBlockDefaultsVst3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockDefaultsLv2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnVst3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnLv2)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The plug-in's preset library looks below HOME, and an LV2 host scans ~/.lv2: keep the
    // user's folder out of both.
    const TemporaryHome home;
    // The JUCE initialiser is declared after TemporaryHome, so it is destroyed first, before the
    // home folder is restored.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
