#pragma once

#include "helpers/StateBlockBytes.h"
#include "plugin/BrammoltProcessor.h"


// The host's view of the state: blocks of bytes, taken apart by their layout rather than
// through the processor.
inline juce::MemoryBlock stateOf (BrammoltProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (BrammoltProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock blockOf (const juce::String& xmlText) { return blockOf (xmlText.toStdString()); }
inline juce::MemoryBlock blockOf (const char* xmlText) { return blockOf (std::string (xmlText)); }

inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    return blockOf (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

inline juce::String textOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    return juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (textOf (block));
}

// Everything the preset library holds about the current preset, in one comparable text.
inline juce::String describe (const PresetLibrary& library)
{
    juce::StringArray values;
    for (const auto value : library.getSnapshot())
        values.add (juce::String (value, 9));
    return juce::String (library.getCurrentIndex()) + " | " + library.getCurrentName() + " | "
         + library.getCurrentFolder() + " | " + values.joinIntoString (",");
}
