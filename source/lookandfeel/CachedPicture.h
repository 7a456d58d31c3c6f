#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// True where a picture drawn at this display scale and copied lands exactly on the screen's
// pixels: at 100 %, 200 %, ... Anywhere else a copy would blur, so it is drawn directly.
bool isWholePixelScale (float physicalScale) noexcept;

// A picture that changes only with its area and the display scale: drawn once into an image at
// the screen's resolution and copied on every paint after, until it is invalidated.
class CachedPicture
{
public:
    // Copies the picture of area (drawn by paint if it is not cached) at the given opacity.
    // Returns false, drawing nothing, where the scale is not whole: the caller draws directly.
    bool draw (juce::Graphics&, juce::Rectangle<int> area, float opacity,
               const std::function<void (juce::Graphics&)>& paint);

    // Redraws on the next paint, into the same image where the size allows.
    void invalidate() noexcept;
    void release() noexcept;

private:
    juce::Image image;
    bool stale = true;
    juce::Rectangle<int> drawnArea;
    float drawnScale = 0.0f;
};

// Keeps a component's whole paint, children included, as a CachedPicture, so that a control
// which has not changed costs one copy per frame. Any repaint of the component or of a child
// invalidates it.
class ComponentPictureCache final : public juce::CachedComponentImage
{
public:
    explicit ComponentPictureCache (juce::Component& ownerToCache) noexcept;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    CachedPicture picture;
};
