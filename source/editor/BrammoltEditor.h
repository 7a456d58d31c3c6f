#pragma once

#include "displays/GlitchWaveformViewer.h"
#include "displays/SegmentGrid.h"
#include "editor/AboutPanel.h"
#include "editor/PresetComboBox.h"
#include "engine/WaveformFeed.h"
#include "lookandfeel/IndustrialLAF.h"
#include "lookandfeel/LookPreset.h"
#include "plugin/EditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class BrammoltProcessor;

// The plug-in window: a 700 x 490 layout scaled as a whole to the window's size, which the
// user or the host can change within fixed proportions. Owns its controls, attachments and
// both look-and-feels; borrows the processor and its parameter tree.
class BrammoltEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    BrammoltEditor (BrammoltProcessor&, juce::AudioProcessorValueTreeState&);
    ~BrammoltEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // One status tick: load readout, modified marker, display feed, segment grid, repaint.
    void timerCallback() override;

    void showMainMenu();
    void handleMenuResult (int itemId);
    void closeAboutPanel();

    // Refills the preset selector from the library and selects the current preset.
    void refreshPresetList();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void makeKnob (std::unique_ptr<juce::Label>& labelSlot, std::unique_ptr<juce::Slider>& sliderSlot,
                   std::unique_ptr<SliderAttachment>& attachmentSlot, const juce::String& caption,
                   const juce::String& parameterId);
    void makeToggle (std::unique_ptr<juce::TextButton>& buttonSlot, const juce::String& text);
    void placeControls();

    void handleTap();
    void handlePresetChosen();
    void stepPreset (bool forward);
    void openSaveDialog();
    void overwritePreset();
    void showSaveFailure (const juce::String& reason);
    void openDeleteDialog();
    void forgetPreset();
    void updateModifiedMarker();
    void drainWaveformFeed();
    void dismissOpenDialogs();

    BrammoltProcessor& processorRef;
    juce::AudioProcessorValueTreeState& valueTreeState;

    IndustrialLAF industrialLaf;
    LookPreset presetLaf;

    juce::String cpuText;

    // The panels, captions and readouts behind the controls, in the layout's coordinates.
    void paintLayout (juce::Graphics&) const;

    // Holds every child at the layout's own coordinates; its transform scales them all. It
    // paints everything behind the controls, so it is opaque and keeps its picture between
    // frames: only what changed is drawn again.
    struct Layout final : juce::Component
    {
        std::function<void (juce::Graphics&)> paintBehindControls;
        void paint (juce::Graphics& g) override { paintBehindControls (g); }
    };
    Layout layout;

    SegmentGrid segmentGrid;
    GlitchWaveformViewer waveformViewer;

    std::array<std::unique_ptr<juce::Label>, 9> knobLabels;
    std::array<std::unique_ptr<juce::Slider>, 9> knobs;
    std::array<std::unique_ptr<SliderAttachment>, 9> knobAttachments;

    std::unique_ptr<juce::TextButton> freezeButton, zcRevButton, syncButton, lockButton, tapButton, singleWinButton;
    std::unique_ptr<ButtonAttachment> freezeAttachment, zcRevAttachment, syncAttachment, lockAttachment,
        singleWinAttachment;

    std::unique_ptr<juce::ComboBox> subdivisionBox;
    std::unique_ptr<ComboBoxAttachment> subdivisionAttachment;

    std::unique_ptr<juce::Label> dcOffsetLabel;
    std::unique_ptr<juce::Label> bpmLabel;
    std::unique_ptr<juce::Slider> dcOffsetKnob;
    std::unique_ptr<SliderAttachment> dcOffsetAttachment;

    std::array<std::unique_ptr<juce::Label>, 3> modLabels;
    std::array<std::unique_ptr<juce::Slider>, 3> modKnobs;
    std::array<std::unique_ptr<SliderAttachment>, 3> modAttachments;

    juce::TextButton prevPresetButton{"<"}, nextPresetButton{">"}, savePresetButton{"SAV"},
        overwritePresetButton{"OVR"}, deletePresetButton{"DEL"}, resetPresetButton{"RST"}, menuButton{"MENU"};
    PresetComboBox presetBox;

    bool presetModifiedShown = false;
    std::unique_ptr<AboutPanel> aboutPanel;

    // The save and delete dialogs and the notice of a failed overwrite are top-level windows
    // of their own that the host does not know about: the editor closes any still open when it goes.
    juce::Component::SafePointer<juce::AlertWindow> saveDialog, deleteDialog, saveFailureNotice;

    // Where one tick's share of the display feed is copied before it goes to the viewer.
    std::array<float, WaveformFeed::maxTake> wetScratch{}, dryScratch{};
    std::array<std::uint8_t, WaveformFeed::maxTake> windowScratch{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrammoltEditor)
};
