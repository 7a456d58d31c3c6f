/*
 * Puts the device status bar across the top of the window and the plug-in's editor below it, and
 * sizes the content and the window to follow the editor. The editor's own resizes set the
 * content's size through a listener, and the content's layout then places the editor again.
 */
#include "StandaloneWindow.h"

#include "lookandfeel/Palette.h"

class StandaloneWindow::Content final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Content (juce::StandalonePluginHolder& pluginHolder)
        : holder (pluginHolder)
        , statusBar (pluginHolder.deviceManager, pluginHolder.getMuteInputValue(),
                     [&pluginHolder] { pluginHolder.showAudioSettingsDialog(); })
        , editor (pluginHolder.processor->createEditorIfNeeded())
    {
        addAndMakeVisible (statusBar);
        addAndMakeVisible (*editor);
        // Without this listener the window would keep its first size when the editor resizes
        // itself.
        editor->addComponentListener (this);
        fitEditor();
    }

    ~Content() override
    {
        editor->removeComponentListener (this);
        // Lets the processor drop its record of this editor before the unique_ptr deletes it.
        holder.processor->editorBeingDeleted (editor.get());
    }

    bool editorIsResizable() const { return editor->isResizable(); }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::background); }

    void resized() override
    {
        auto area = getLocalBounds();
        statusBar.setBounds (area.removeFromTop (DeviceStatusBar::height));
        // The check breaks the cycle of fitEditor, setSize and resized. For example, an editor of
        // 600 by 400 makes the content 600 by 400 plus the bar, and resized then hands the editor
        // the same 600 by 400 again, so nothing changes.
        if (editor->getBounds() != area)
            editor->setBounds (area);
    }

private:
    // The editor decides its size; the window follows it.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitEditor();
    }

    void fitEditor() { setSize (editor->getWidth(), editor->getHeight() + DeviceStatusBar::height); }

    juce::StandalonePluginHolder& holder;
    DeviceStatusBar statusBar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

StandaloneWindow::StandaloneWindow (const juce::String& title,
                                    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder)
    : DocumentWindow (title, Palette::background, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
    , holder (std::move (pluginHolder))
{
    setUsingNativeTitleBar (true);
    auto content = std::make_unique<Content> (*holder);
    // Read before release, since the pointer is empty afterwards.
    const auto editorResizes = content->editorIsResizable();
    setContentOwned (content.release(), true);
    setResizable (editorResizes, false);
    centreWithSize (getWidth(), getHeight());
}

StandaloneWindow::~StandaloneWindow()
{
    // The editor goes before the plug-in it shows.
    clearContentComponent();
    holder.reset();
}

void StandaloneWindow::closeButtonPressed()
{
    // Closing takes the application's quit path, which saves the plug-in state and closes any open
    // dialog first.
    juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
}
