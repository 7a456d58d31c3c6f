#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

// How large the user made the window. The processor keeps it, so a reopened window comes
// back at that size and the host's project remembers it. The layout is drawn for 700 x 490
// and the window keeps those proportions from 70 % to 200 %.
class EditorSize
{
public:
    static constexpr int baseWidth = 700;
    static constexpr int baseHeight = 490;
    static constexpr int minimumWidth = baseWidth * 7 / 10;
    static constexpr int minimumHeight = baseHeight * 7 / 10;
    static constexpr int maximumWidth = baseWidth * 2;
    static constexpr int maximumHeight = baseHeight * 2;

    // The height that keeps the layout's proportions at a width.
    static int heightFor (int width) noexcept;

    // The state root's attribute that holds the width.
    static constexpr const char* widthAttribute = "editorWidth";

    int getWidth() const noexcept { return width.load(); }
    int getHeight() const noexcept { return heightFor (getWidth()); }

    // Clamped to the limits.
    void setWidth (int newWidth) noexcept;

    // Writes the width as an attribute of the state's root element; versions that do not know
    // it ignore it.
    void writeTo (juce::XmlElement& stateRoot) const;

    // Takes the width from the attribute's text in a state being restored; a state without it
    // opens at 100 %.
    void restoreFrom (const juce::String& widthText);

private:
    std::atomic<int> width{baseWidth};
};
