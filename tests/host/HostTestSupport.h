#pragma once

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The built bundle, handed to the host tests by CTest.
inline juce::File builtBundle()
{
    const auto* path = std::getenv ("BRAMMOLT_VST3");
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto instance = HostedPlugin::load (builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}
