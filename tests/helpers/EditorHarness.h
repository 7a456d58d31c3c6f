#pragma once

#include "editor/BrammoltEditor.h"
#include "helpers/PresetFiles.h"
#include "plugin/BrammoltProcessor.h"

#include <functional>
#include <memory>
#include <vector>

// A processor in a HOME of its own, prepared like a host would, and its editor. Preset files
// for the processor to find must be written before it is built: pass them to the constructor.
class EditorHarness
{
public:
    explicit EditorHarness (const std::function<void (const juce::File& presetRoot)>& writePresets = {})
        : home (std::make_unique<TemporaryHome>())
    {
        if (writePresets)
            writePresets (home->presetRoot());
        processor = std::make_unique<BrammoltProcessor>();
        processor->prepareToPlay (48000.0, 512);
        openEditor();
    }

    ~EditorHarness()
    {
        // The host's order: the editor goes before the processor.
        editor.reset();
        processor.reset();
    }

    EditorHarness (const EditorHarness&) = delete;
    EditorHarness& operator= (const EditorHarness&) = delete;

    void openEditor() { editor.reset (dynamic_cast<BrammoltEditor*> (processor->createEditor())); }
    void closeEditor() { editor.reset(); }

    // Runs whole blocks of a decaying saw through the processor so that the feed and both
    // channels' displays have something to show.
    void runAudio (int numSamples, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto length = juce::jmin (blockSize, numSamples - done);
            buffer.setSize (2, length, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                {
                    const auto n = done + i;
                    buffer.setSample (channel, i, 0.8f * (float)((n % 97) / 48.5 - 1.0) * (channel == 0 ? 1.0f : 0.6f));
                }
            processor->processBlock (buffer, midi);
        }
    }

    // The editor keeps every control in one child at the layout's own coordinates.
    juce::Component& layout() const { return *editor->getChildComponent (0); }

    template <typename ComponentType> std::vector<ComponentType*> childrenOfType() const
    {
        std::vector<ComponentType*> found;
        for (auto* child : layout().getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (child))
                found.push_back (typed);
        return found;
    }

    template <typename ComponentType = juce::Component> ComponentType* childNamed (const juce::String& name) const
    {
        for (auto* child : layout().getChildren())
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (child))
                    return typed;
        return nullptr;
    }

    juce::Label* captionFor (const juce::String& text) const
    {
        for (auto* label : childrenOfType<juce::Label>())
            if (label->getText() == text)
                return label;
        return nullptr;
    }

    // The knob drawn under a caption: the slider that starts right below it, inside its width.
    juce::Slider* knobUnder (const juce::String& caption) const
    {
        const auto* label = captionFor (caption);
        if (label == nullptr)
            return nullptr;
        for (auto* slider : childrenOfType<juce::Slider>())
            if (slider->getX() >= label->getX() && slider->getRight() <= label->getRight() &&
                slider->getY() >= label->getBottom() && slider->getY() <= label->getBottom() + 4)
                return slider;
        return nullptr;
    }

    PresetComboBox& presetBox() const { return *childrenOfType<PresetComboBox>().front(); }

    void click (const juce::String& buttonName) const
    {
        auto* button = childNamed<juce::Button> (buttonName);
        if (button != nullptr && button->onClick)
            button->onClick();
    }

    int openAboutPanels() const { return (int)childrenOfType<AboutPanel>().size(); }

    juce::Image snapshot() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<BrammoltProcessor> processor;
    std::unique_ptr<BrammoltEditor> editor;
};

// Factory/A, Factory/B and User/C, with "Rate" at 1, 2 and 3: the preset row's usual fixture.
inline void writeThreePresets (const juce::File& presetRoot)
{
    writePreset (presetRoot.getChildFile ("Factory/A.shd"), presetText ({{"Rate", "1"}}));
    writePreset (presetRoot.getChildFile ("Factory/B.shd"), presetText ({{"Rate", "2"}}));
    writePreset (presetRoot.getChildFile ("User/C.shd"), presetText ({{"Rate", "3"}}));
}
