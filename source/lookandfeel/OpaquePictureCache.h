#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the whole picture of an opaque component, children included, at the screen's
// resolution, and draws again only the areas that were repainted since the last frame: a
// window whose controls stand still costs the displays that move and one copy of the rest.
// Only in a window on the screen, at whole display scales (100 %, 200 %, ...), where the copy
// lands exactly on the screen's pixels; anywhere else the component is painted as if there
// were no cache.
class OpaquePictureCache final : public juce::CachedComponentImage
{
public:
    explicit OpaquePictureCache (juce::Component& opaqueOwner) noexcept;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image picture;
    float pictureScale = 0.0f;
    juce::RectangleList<int> validArea;
};
