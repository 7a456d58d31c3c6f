#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host's window: a plain desktop window holding the plug-in's editor at its top left,
// painted in a colour no editor uses, so that what the plug-in drew can be told apart.
class HostWindow : public juce::Component
{
public:
    static constexpr juce::uint32 background = 0xff00ff;

    explicit HostWindow (juce::AudioProcessorEditor& editorToShow) : editor (editorToShow)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setTopLeftPosition (30, 30);
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    // The plug-in may ask for another size, as when the display scale changes.
    void childBoundsChanged (juce::Component*) override { setSize (editor.getWidth(), editor.getHeight()); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff000000 | background)); }

private:
    juce::AudioProcessorEditor& editor;
};
