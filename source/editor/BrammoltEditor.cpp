/*
 * Builds and runs the editor. A layout component of fixed base size holds every control and
 * display, and resized scales the whole layout with a transform instead of moving the controls.
 * The constructor creates the knobs and toggles, binds each one to its parameter with an
 * attachment, places everything once in base coordinates, and then applies the size restored from
 * the processor. paintLayout draws the layout's static background. A 33 ms timer polls the
 * processor for CPU load, the waveform feed and the segment states, and repaints only what
 * changed; the main menu opens the about panel or the browser.
 */
#include "editor/BrammoltEditor.h"

#include "editor/MakerInfo.h"
#include "lookandfeel/MonoFont.h"
#include "lookandfeel/OpaquePictureCache.h"
#include "lookandfeel/Palette.h"
#include "plugin/BrammoltProcessor.h"

using namespace juce;

namespace
{
// One coloured section box in base coordinates: filled, outlined, with a translucent accent line
// at accentLineY under its title.
struct SectionPanel
{
    const char* title;
    Rectangle<int> bounds;
    Colour fill, border, accent;
    Rectangle<int> titleArea;
    int accentLineY;
};

// The upper panels run from 178 to 294 and the lower ones from 296 to 386, so each row ends just
// before the separator line below it.
const SectionPanel sectionPanels[] = {
    {"INPUT",
     {0, 178, 182, 116},
     Colour (0xff0f0d08),
     Colour (0xff2a2000),
     Colour (0xffdd9933),
     {6, 179, 170, 16},
     195},
    {"CHOPPER",
     {183, 178, 313, 116},
     Colour (0xff080e0d),
     Colour (0xff102020),
     Colour (0xff00ccbb),
     {188, 179, 300, 16},
     195},
    {"OUTPUT",
     {498, 178, 202, 116},
     Colour (0xff090e09),
     Colour (0xff102010),
     Colour (0xff44cc22),
     {503, 179, 190, 16},
     195},
    {"DECIMATOR + MODULATION",
     {0, 296, 434, 90},
     Colour (0xff0d0a10),
     Colour (0xff1a1028),
     Colour (0xffaa55dd),
     {5, 297, 420, 14},
     311},
    {"STUTTER SYNC",
     {436, 296, 264, 90},
     Colour (0xff090c10),
     Colour (0xff101828),
     Colour (0xff4499ee),
     {442, 297, 252, 14},
     311},
};

// Full-width 1-pixel lines. 56 lies right under the title bar (0..26) and the preset bar (26..56).
constexpr int separatorLines[] = {56, 177, 294, 386, 424, 476};

const Colour loadText{0xff555555};
// Shared by paintLayout and timerCallback: when the CPU text changes, the timer repaints only this
// rectangle.
const Rectangle<int> loadReadoutArea{612, 0, 84, 26};
const Colour tempoCaption{0xff883838};
const Colour footerText{0xff4a4a4a};

// A caption at (x, captionY, width, captionHeight) with its knob under it, 2 pixels in.
void placeKnob (Label& caption, Slider& knob, int x, int width, int captionY, int captionHeight, int knobY,
                int knobHeight)
{
    caption.setBounds (x, captionY, width, captionHeight);
    // The knob is inset 2 pixels on each side of its caption's width.
    knob.setBounds (x + 2, knobY, width - 4, knobHeight);
}

// The path is appended to the host name; an empty path opens the site's root.
void openInBrowser (const String& path)
{
    // A browser that cannot be opened is not worth bothering the user about.
    URL (String ("https://") + MakerInfo::webHost + path).launchInDefaultBrowser();
}
} // namespace

BrammoltEditor::BrammoltEditor (BrammoltProcessor& owner, AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (owner)
    , processorRef (owner)
    , valueTreeState (state)
{
    namespace id = ParameterIds;

    // Read before the limits below resize the window and store what they chose.
    const auto restoredWidth = processorRef.editorSize.getWidth();

    // Children that have no look-and-feel of their own inherit this one. The preset controls are
    // given presetLaf below.
    setLookAndFeel (&industrialLaf);
    setWantsKeyboardFocus (true);

    // Clicks between the controls reach the editor, which takes the keyboard focus for undo.
    layout.setInterceptsMouseClicks (false, true);
    layout.setBounds (0, 0, EditorSize::baseWidth, EditorSize::baseHeight);
    layout.paintBehindControls = [this] (Graphics& g) { paintLayout (g); };
    // Marking the layout opaque tells the framework that nothing behind it needs painting. This
    // holds because paintLayout starts with fillAll.
    layout.setOpaque (true);
    layout.setCachedComponentImage (new OpaquePictureCache (layout));
    addAndMakeVisible (layout);

    layout.addAndMakeVisible (segmentGrid);
    layout.addAndMakeVisible (waveformViewer);

    // The array index, not the order of these calls, decides where placeControls puts each knob:
    // knobs 7 and 8 are made before 5 and 6.
    makeKnob (knobLabels[0], knobs[0], knobAttachments[0], "GAIN", id::inputGain);
    makeKnob (dcOffsetLabel, dcOffsetKnob, dcOffsetAttachment, "DC OFFSET", id::dcOffset);
    dcOffsetKnob->setColour (Slider::rotarySliderFillColourId, Palette::warm);
    dcOffsetKnob->setColour (Slider::thumbColourId, Palette::warm);
    makeKnob (knobLabels[1], knobs[1], knobAttachments[1], "RATE", id::rate);
    makeKnob (knobLabels[2], knobs[2], knobAttachments[2], "CHAOS", id::chaos);
    makeKnob (knobLabels[3], knobs[3], knobAttachments[3], "GLITCH", id::glitchProb);
    makeKnob (knobLabels[4], knobs[4], knobAttachments[4], "REVERSE", id::reverseProb);
    makeKnob (knobLabels[7], knobs[7], knobAttachments[7], "DRY/WET", id::dryWet);
    makeKnob (knobLabels[8], knobs[8], knobAttachments[8], "DRIVE", id::drive);
    makeKnob (knobLabels[5], knobs[5], knobAttachments[5], "BITS", id::bitDepth);
    makeKnob (knobLabels[6], knobs[6], knobAttachments[6], "SR-RED", id::srReduction);
    makeKnob (modLabels[0], modKnobs[0], modAttachments[0], "LEVEL", id::leveler);
    makeKnob (modLabels[1], modKnobs[1], modAttachments[1], "QUANT", id::quant);
    makeKnob (modLabels[2], modKnobs[2], modAttachments[2], "TRANS", id::trans);

    makeToggle (freezeButton, "FREEZE");
    makeToggle (zcRevButton, "ZC REV");
    makeToggle (singleWinButton, "1-WIN");
    makeToggle (syncButton, "SYNC");
    makeToggle (lockButton, "LOCK");

    // The attachments keep each toggle's state and its parameter in step, in both directions.
    freezeAttachment = std::make_unique<ButtonAttachment> (valueTreeState, id::freeze, *freezeButton);
    zcRevAttachment = std::make_unique<ButtonAttachment> (valueTreeState, id::zcReverse, *zcRevButton);
    singleWinAttachment = std::make_unique<ButtonAttachment> (valueTreeState, id::singleWin, *singleWinButton);
    syncAttachment = std::make_unique<ButtonAttachment> (valueTreeState, id::syncOn, *syncButton);
    lockAttachment = std::make_unique<ButtonAttachment> (valueTreeState, id::gridLock, *lockButton);

    // This is not a toggle; each click goes to handleTap.
    tapButton = std::make_unique<TextButton> ("TAP");
    tapButton->onClick = [this] { handleTap(); };
    layout.addAndMakeVisible (*tapButton);

    subdivisionBox = std::make_unique<ComboBox> (String());
    // Item ID = the parameter's choice index + 1, as the attachment expects.
    const auto subdivisions = subdivisionChoices();
    for (int i = 0; i < subdivisions.size(); ++i)
        subdivisionBox->addItem (subdivisions[i], i + 1);
    layout.addAndMakeVisible (*subdivisionBox);
    subdivisionAttachment = std::make_unique<ComboBoxAttachment> (valueTreeState, id::subdivision, *subdivisionBox);

    // This text shows until the first tap, because the timer never updates this label.
    bpmLabel = std::make_unique<Label> ("bpmLabel", "120.0");
    bpmLabel->setFont (monoFont (12.0f, Font::bold));
    bpmLabel->setColour (Label::textColourId, Palette::warm);
    bpmLabel->setJustificationType (Justification::centred);
    layout.addAndMakeVisible (*bpmLabel);

    // Each of these must have its look-and-feel cleared again in the destructor.
    for (auto* button : {&prevPresetButton, &nextPresetButton, &savePresetButton, &overwritePresetButton,
                         &deletePresetButton, &resetPresetButton})
    {
        layout.addAndMakeVisible (*button);
        button->setLookAndFeel (&presetLaf);
    }
    layout.addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLaf);
    presetBox.setPresetSource (&processorRef.presetLibrary.getEntries(), &presetLaf);
    presetBox.setTextWhenNothingSelected ("-- no preset --");
    prevPresetButton.onClick = [this] { stepPreset (false); };
    nextPresetButton.onClick = [this] { stepPreset (true); };
    savePresetButton.onClick = [this] { openSaveDialog(); };
    overwritePresetButton.onClick = [this] { overwritePreset(); };
    deletePresetButton.onClick = [this] { openDeleteDialog(); };
    resetPresetButton.onClick = [this] { forgetPreset(); };
    presetBox.onChange = [this] { handlePresetChosen(); };
    layout.addAndMakeVisible (menuButton);
    menuButton.setLookAndFeel (&presetLaf);
    menuButton.onClick = [this] { showMainMenu(); };

    // Knobs build their value boxes when they are styled, before they have a parent: let
    // every child rebuild what it made with the framework's default look.
    sendLookAndFeelChange();

    // The controls are placed once, in base coordinates. Later size changes only alter the
    // layout's transform.
    refreshPresetList();
    placeControls();

    setResizable (true, true);
    setResizeLimits (EditorSize::minimumWidth, EditorSize::minimumHeight, EditorSize::maximumWidth,
                     EditorSize::maximumHeight);
    // Keeps the window at the base ratio, so the two scale factors in resized are normally equal.
    getConstrainer()->setFixedAspectRatio ((double)EditorSize::baseWidth / EditorSize::baseHeight);
    // This changes the size from zero, so resized runs and writes the chosen width back into
    // editorSize.
    setSize (restoredWidth, EditorSize::heightFor (restoredWidth));
    // Drives timerCallback about thirty times a second.
    startTimer (33);
}

BrammoltEditor::~BrammoltEditor()
{
    // Dialogs and the about panel are closed first, while every member they might call back into
    // still exists.
    dismissOpenDialogs();

    if (aboutPanel != nullptr)
        closeAboutPanel();

    for (auto* button : {&prevPresetButton, &nextPresetButton, &savePresetButton, &overwritePresetButton,
                         &deletePresetButton, &resetPresetButton, &menuButton})
        button->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    // The look-and-feels are detached here, so no component still holds a pointer to them.
    setLookAndFeel (nullptr);

    stopTimer();
}

// Fills the three slots for one knob. The attachment is created last, once the slider exists and
// has been styled.
void BrammoltEditor::makeKnob (std::unique_ptr<Label>& labelSlot, std::unique_ptr<Slider>& sliderSlot,
                               std::unique_ptr<SliderAttachment>& attachmentSlot, const String& caption,
                               const String& parameterId)
{
    labelSlot = std::make_unique<Label> (String(), caption);
    labelSlot->setJustificationType (Justification::centred);
    labelSlot->setFont (monoFont (8.0f, Font::bold));
    layout.addAndMakeVisible (*labelSlot);

    sliderSlot = std::make_unique<Slider>();
    sliderSlot->setSliderStyle (Slider::RotaryVerticalDrag);
    // An editable value box, 58 x 20 pixels, below the knob.
    sliderSlot->setTextBoxStyle (Slider::TextBoxBelow, false, 58, 20);
    layout.addAndMakeVisible (*sliderSlot);

    // The attachment gives the knob its parameter's range and step.
    attachmentSlot = std::make_unique<SliderAttachment> (valueTreeState, parameterId, *sliderSlot);
}

void BrammoltEditor::makeToggle (std::unique_ptr<TextButton>& buttonSlot, const String& text)
{
    buttonSlot = std::make_unique<TextButton> (text);
    // A click flips the state by itself, and the attachment then passes the new state to the
    // parameter.
    buttonSlot->setClickingTogglesState (true);
    layout.addAndMakeVisible (*buttonSlot);
}

void BrammoltEditor::handleTap()
{
    processorRef.tapTempo();
    // Reads the tempo the tap just set and shows it with one decimal, such as 120.0.
    bpmLabel->setText (String ((float)processorRef.pipeline.tempoClock.manualBpm.load(), 1), dontSendNotification);
}

//==============================================================================
void BrammoltEditor::resized()
{
    // The layout keeps its 700 x 490 coordinates and is scaled as a whole: every control,
    // text and display is drawn at the new size rather than stretched afterwards.
    const auto scale =
        jmin ((float)getWidth() / (float)EditorSize::baseWidth, (float)getHeight() / (float)EditorSize::baseHeight);
    // A zero-sized window gives a scale of zero, which would collapse the transform.
    if (scale <= 0.0f)
        return;

    layout.setTransform (AffineTransform::scale (scale));
    // Example: a 1000 x 735 window gives min (1.429, 1.5) = 1.429 and stores a width of 1000.
    // paint fills the 35 rows left over.
    processorRef.editorSize.setWidth (roundToInt (scale * (float)EditorSize::baseWidth));
}

void BrammoltEditor::placeControls()
{
    prevPresetButton.setBounds (4, 30, 28, 22);
    presetBox.setBounds (36, 30, 272, 22);
    nextPresetButton.setBounds (312, 30, 28, 22);
    TextButton* const presetActions[] = {&savePresetButton, &overwritePresetButton, &deletePresetButton,
                                         &resetPresetButton};
    for (int i = 0; i < (int)std::size (presetActions); ++i)
        presetActions[i]->setBounds (354 + 48 * i, 30, 44, 22);
    menuButton.setBounds (648, 30, 48, 22);

    waveformViewer.setBounds (5, 58, 690, 118);

    const auto upper = [] (Label& caption, Slider& knob, int x, int width)
    { placeKnob (caption, knob, x, width, 196, 12, 210, 80); };
    upper (*knobLabels[0], *knobs[0], 8, 76);
    upper (*dcOffsetLabel, *dcOffsetKnob, 90, 88);
    for (int i = 0; i < 4; ++i)
        upper (*knobLabels[(size_t)i + 1], *knobs[(size_t)i + 1], 192 + 76 * i, 72);
    upper (*knobLabels[7], *knobs[7], 508, 88);
    upper (*knobLabels[8], *knobs[8], 600, 88);

    const std::pair<Label*, Slider*> lowerRow[] = {
        {knobLabels[5].get(), knobs[5].get()},   {knobLabels[6].get(), knobs[6].get()},
        {modLabels[0].get(), modKnobs[0].get()}, {modLabels[1].get(), modKnobs[1].get()},
        {modLabels[2].get(), modKnobs[2].get()},
    };
    for (int i = 0; i < (int)std::size (lowerRow); ++i)
        placeKnob (*lowerRow[i].first, *lowerRow[i].second, 8 + 86 * i, 82, 312, 12, 325, 58);

    // These sit inside the stutter panel, which starts at 436.
    syncButton->setBounds (444, 337, 44, 24);
    lockButton->setBounds (492, 337, 44, 24);
    subdivisionBox->setBounds (540, 337, 66, 24);
    bpmLabel->setBounds (610, 337, 44, 24);
    tapButton->setBounds (658, 337, 38, 24);

    freezeButton->setBounds (8, 394, 68, 24);
    zcRevButton->setBounds (80, 394, 68, 24);
    singleWinButton->setBounds (152, 394, 68, 24);

    // Placed between the separators at 424 and 476.
    segmentGrid.setBounds (4, 426, 692, 50);
}

bool BrammoltEditor::keyPressed (const KeyPress& key)
{
    // commandModifier is Cmd on macOS and Ctrl elsewhere.
    const auto command = ModifierKeys::commandModifier;
    auto& undoManager = processorRef.undoManager;

    if (key == KeyPress ('z', command, 0))
    {
        undoManager.undo();
        return true;
    }

    // Both the Shift+Command+Z and the Command+Y conventions redo.
    if (key == KeyPress ('z', command | ModifierKeys::shiftModifier, 0) || key == KeyPress ('y', command, 0))
    {
        undoManager.redo();
        return true;
    }

    // Keys not handled here return false, so the framework passes them on.
    return false;
}

//==============================================================================
void BrammoltEditor::paint (Graphics& g)
{
    // Whatever a host's odd size leaves beside the scaled layout.
    g.fillAll (Palette::background);
}

// Draws in base coordinates, under the controls, and is scaled with them by the layout's
// transform; w is the base width.
void BrammoltEditor::paintLayout (Graphics& g) const
{
    g.fillAll (Palette::background);

    const auto w = layout.getWidth();

    g.setColour (Palette::titleBar);
    g.fillRect (0, 0, w, 26);

    g.setFont (monoFont (13.0f, Font::bold));
    g.setColour (Palette::accent);
    g.drawText (String ("BRAMMOLT  ") + MakerInfo::versionText, 10, 0, 300, 26, Justification::centredLeft, true);

    g.setFont (monoFont (9.0f));
    g.setColour (loadText);
    // cpuText is refreshed by timerCallback, which repaints just this area.
    g.drawText (cpuText, loadReadoutArea, Justification::centredRight, true);

    g.setColour (Palette::presetBar);
    g.fillRect (0, 26, w, 30);

    g.setColour (Palette::panel);
    for (const auto y : separatorLines)
        g.fillRect (0, y, w, 1);

    g.setFont (monoFont (10.0f, Font::bold));
    for (const auto& panel : sectionPanels)
    {
        g.setColour (panel.fill);
        g.fillRect (panel.bounds);
        g.setColour (panel.border);
        g.drawRect (panel.bounds, 1);
        // The accent line uses a fixed partial alpha so that it stays fainter than the title.
        g.setColour (panel.accent.withAlpha ((uint8)0x4c));
        g.drawHorizontalLine (panel.accentLineY, (float)panel.bounds.getX() + 1.0f,
                              (float)panel.bounds.getRight() - 1.0f);
        g.setColour (panel.accent);
        g.drawText (panel.title, panel.titleArea, Justification::centredLeft, false);
    }

    g.setFont (monoFont (7.0f));
    g.setColour (tempoCaption);
    // The caption above bpmLabel uses the same x and width as the label.
    g.drawText ("BPM", 610, 316, 44, 10, Justification::centred, false);

    g.setFont (monoFont (7.5f));
    g.setColour (footerText);
    // Right-aligned in the strip below the segment grid, stopping 20 pixels short of the edge.
    g.drawText (String (MakerInfo::company) + "  |  " + MakerInfo::webHost, 0, 476, w - 20, 14,
                Justification::centredRight, true);
}

void BrammoltEditor::timerCallback()
{
    // Only what moves is repainted: the controls repaint themselves when they change.
    if (auto text = String (processorRef.cpuLoadPercent.load(), 1) + "% CPU"; text != cpuText)
    {
        cpuText = std::move (text);
        layout.repaint (loadReadoutArea);
    }
    updateModifiedMarker();
    drainWaveformFeed();
    // setWindowCount repaints only when the count changes, so setting it on every tick costs
    // little.
    segmentGrid.setWindowCount (singleWinButton->getToggleState() ? 1 : 16);
    segmentGrid.setDisplayStates (processorRef.pipeline.getDisplayState (0), processorRef.pipeline.getDisplayState (1));
}

void BrammoltEditor::drainWaveformFeed()
{
    // taken is the number of samples placed in the three scratch buffers, at most maxTake. Nothing
    // is shown when it is zero or less.
    const auto taken = processorRef.pipeline.waveformFeed.take (wetScratch.data(), dryScratch.data(),
                                                                windowScratch.data(), WaveformFeed::maxTake);
    if (taken <= 0)
        return;

    // The dry/wet value is clamped to 0..1 before the viewer uses it as its mix.
    waveformViewer.setMix (jlimit (0.0f, 1.0f, valueTreeState.getRawParameterValue (ParameterIds::dryWet)->load()));
    waveformViewer.appendSamples (wetScratch.data(), dryScratch.data(), windowScratch.data(), taken);
    waveformViewer.repaint();
}

//==============================================================================
void BrammoltEditor::showMainMenu()
{
    PopupMenu menu;
    menu.setLookAndFeel (&presetLaf);
    menu.addSectionHeader (String ("BRAMMOLT ") + MakerInfo::versionText);
    // Item IDs 1 to 3 are the cases of handleMenuResult. A dismissed menu returns 0, which falls
    // to the default case.
    menu.addItem (1, "Download Manual...");
    menu.addSeparator();
    menu.addItem (2, "About...");
    menu.addItem (3, MakerInfo::webHost);

    // The host may close the window while the menu is open: the answer then finds no editor.
    menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&menuButton),
                        [safeEditor = SafePointer<BrammoltEditor> (this)] (int result)
                        {
                            if (safeEditor != nullptr)
                                safeEditor->handleMenuResult (result);
                        });
}

void BrammoltEditor::handleMenuResult (int itemId)
{
    switch (itemId)
    {
    case 1:
        openInBrowser (MakerInfo::manualPath);
        break;

    case 2:
        // Choosing About again does nothing while the panel is already open.
        if (aboutPanel != nullptr)
            break;
        aboutPanel = std::make_unique<AboutPanel>();
        aboutPanel->onClose = [this] { closeAboutPanel(); };
        layout.addAndMakeVisible (*aboutPanel);
        // The panel covers the whole layout, so its backdrop dims everything and scales along with
        // the layout.
        aboutPanel->setBounds (layout.getLocalBounds());
        break;

    case 3:
        openInBrowser ({});
        break;

    default:
        break;
    }
}

void BrammoltEditor::closeAboutPanel()
{
    // Moving the pointer out first leaves aboutPanel null, so a second call returns early. The
    // panel is destroyed when the local goes out of scope, after it has been removed from the
    // layout.
    const auto panel = std::move (aboutPanel);
    if (panel == nullptr)
        return;

    // The index check covers a panel that is no longer a child of the layout.
    if (const auto index = layout.getIndexOfChildComponent (panel.get()); index >= 0)
        layout.removeChildComponent (index);
}
