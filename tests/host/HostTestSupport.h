#pragma once

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

// The XML inside a block of the framework's binary XML layout ("VC2!", length, text).
inline std::unique_ptr<juce::XmlElement> xmlInBlock (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    if (block.getSize() <= 8 || std::memcmp (bytes, "VC2!", 4) != 0)
        return nullptr;
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto available = static_cast<int> (block.getSize()) - 8;
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, juce::jmin (length, available)));
}

// The plug-in's own state as a host stores it: the host wraps the component's state in base64
// inside its own block, and the plug-in's block leads that state, delimited by its length field.
inline std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostBlock)
{
    const auto host = xmlInBlock (hostBlock);
    const auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return xmlInBlock (state);
}
