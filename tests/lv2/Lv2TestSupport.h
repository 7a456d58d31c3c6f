#pragma once

#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The bundles built beside the tests, or others named in the environment.
inline juce::File bundleFromEnvironment (const char* variable)
{
    const auto* path = std::getenv (variable);
    if (path != nullptr)
        return juce::File (juce::String (path));
    return juce::File (std::strcmp (variable, "BRAMMOLT_LV2") == 0 ? BRAMMOLT_BUILT_LV2 : BRAMMOLT_BUILT_VST3);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBundle (const char* variable, double sampleRate = 48000.0,
                                                              int blockSize = 512)
{
    juce::String error;
    auto instance = HostedPlugin::load (bundleFromEnvironment (variable), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (double sampleRate = 48000.0, int blockSize = 512)
{
    return loadBundle ("BRAMMOLT_LV2", sampleRate, blockSize);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    return loadBundle ("BRAMMOLT_VST3", sampleRate, blockSize);
}

inline juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

inline void restoreHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// The plug-in's own state block ("VC2!", length, text) as each host keeps it. An LV2 host
// saves a Turtle document whose state string holds the block in base64; JUCE's VST3 host
// keeps XML whose component state starts with the block.
namespace pluginBlocks
{
inline const juce::String lv2StateKey = "StateString>";

// The quoted literal after the state key: [start, end) of its text within the document.
inline juce::Range<int> lv2LiteralIn (const juce::String& document)
{
    const auto key = document.indexOf (lv2StateKey);
    if (key < 0)
        return {};
    const auto open = document.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : document.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

inline juce::MemoryBlock fromLv2State (const juce::MemoryBlock& hostState)
{
    const auto document = hostState.toString();
    juce::MemoryBlock block;
    if (const auto literal = lv2LiteralIn (document); !literal.isEmpty())
        block.fromBase64Encoding (document.substring (literal.getStart(), literal.getEnd()));
    return block;
}

// An LV2 host state like the template, carrying the given plug-in block instead of its own.
inline juce::MemoryBlock intoLv2State (const juce::MemoryBlock& templateState, const juce::MemoryBlock& block)
{
    const auto document = templateState.toString();
    const auto literal = lv2LiteralIn (document);
    const auto changed = document.replaceSection (literal.getStart(), literal.getLength(), block.toBase64Encoding());
    return {changed.toRawUTF8(), changed.getNumBytesAsUTF8()};
}

// Magic, length, the text and its closing 0.
inline juce::MemoryBlock leadingBlock (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 8 || std::memcmp (bytes.getData(), "VC2!", 4) != 0)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4);
    return {bytes.getData(), juce::jmin (bytes.getSize(), static_cast<size_t> (8 + length + 1))};
}

inline juce::MemoryBlock fromVst3State (const juce::MemoryBlock& hostState)
{
    const auto host =
        juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    const auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding (component->getAllSubText()))
        return {};
    return leadingBlock (state);
}

inline juce::MemoryBlock intoVst3State (const juce::MemoryBlock& templateState, const juce::MemoryBlock& block)
{
    auto host =
        juce::AudioProcessor::getXmlFromBinary (templateState.getData(), static_cast<int> (templateState.getSize()));
    if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
        return {};
    auto* component = host->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}
} // namespace pluginBlocks
