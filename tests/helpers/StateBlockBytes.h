#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Magic, length, text and the closing 0 around any bytes: a state block as a host stores it.
inline juce::MemoryBlock blockOf (const std::string& text)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (static_cast<int> (text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    return block;
}
