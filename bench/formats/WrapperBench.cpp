// The audio callback through each plug-in format: the same settings, input and block size as
// brammolt_bench's BM_ProcessBlockDefaults and BM_ProcessBlockEverythingOn, which run the
// engine with no wrapper, so the two together give what each wrapper adds.

#include "hosting/HostedPlugin.h"

#include "helpers/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Normalised values of brammolt_bench's "everything on" settings, by parameter name.
constexpr std::pair<const char*, float> everythingOn[] = {
    {"Glitch Prob", 1.0f},
    {"Chaos", 0.5f},
    {"Reverse Prob", 0.5f},
    {"Rate", 0.15f},
    {"Sync On", 1.0f},
    {"Quant", 0.5f},
    {"Trans", 0.5f},
    {"Leveler", 1.0f},
    {"Bit Depth", 7.0f / 23.0f},
    {"SR Reduction", 3.0f / 63.0f},
    {"Drive", 3.0f / 7.0f},
};

juce::File bundle (const char* variable, const char* built)
{
    const auto* path = std::getenv (variable);
    return juce::File (path != nullptr ? path : built);
}

std::vector<float> musicLikeInput()
{
    std::vector<float> signal (static_cast<size_t> (sampleRate * 10));
    juce::Random random (1);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        const auto accent = std::exp (-std::fmod (t, 0.25) * 20.0);
        signal[i] = static_cast<float> ((0.3 + 0.4 * accent) *
                                            (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t) +
                                             0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t)) +
                                        0.01 * (random.nextDouble() - 0.5));
    }
    return signal;
}

void processThrough (benchmark::State& state, const juce::File& plugin, bool everythingOnSettings)
{
    juce::String error;
    const auto instance = HostedPlugin::load (plugin, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    for (const auto& [name, value] : everythingOn)
        for (auto* parameter : instance->getParameters())
            if (everythingOnSettings && parameter->getName (100) == name)
                parameter->setValueNotifyingHost (value);
    HostedPlugin::deliverParameterChanges (*instance);
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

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

        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    instance->releaseResources();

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

BENCHMARK (BM_ProcessBlockDefaultsVst3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockDefaultsLv2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnVst3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockEverythingOnLv2)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The plug-in's preset library looks below HOME, and an LV2 host scans ~/.lv2: keep the
    // user's folder out of both.
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
