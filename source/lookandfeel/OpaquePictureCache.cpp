/*
 * Keeps an opaque component's whole rendering in a software image at physical pixel size and
 * repaints only what was invalidated. The framework calls invalidate or invalidateAll when areas
 * are repainted, and these shrink or empty validArea. paint then redraws only what lies outside
 * validArea and copies the whole picture back down to logical size. A change of size or scale
 * throws the picture away.
 */
#include "lookandfeel/OpaquePictureCache.h"

#include <cmath>

using namespace juce;

OpaquePictureCache::OpaquePictureCache (Component& opaqueOwner) noexcept
    : owner (opaqueOwner)
{
    jassert (owner.isOpaque());
}

void OpaquePictureCache::paint (Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    // Off the screen the framework does not report every change (a child moved there is not
    // repainted), so a picture could go stale: painted afresh there, as snapshots are.
    if (scale < 1.0f || !approximatelyEqual (scale, std::round (scale)) || bounds.isEmpty() || !owner.isShowing())
    {
        releaseResources();
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto pixelWidth = roundToInt ((float)bounds.getWidth() * scale);
    const auto pixelHeight = roundToInt ((float)bounds.getHeight() * scale);
    if (picture.getWidth() != pixelWidth || picture.getHeight() != pixelHeight ||
        !approximatelyEqual (scale, pictureScale))
    {
        // RGB without alpha is enough because the owner is opaque and covers every pixel. The
        // image is not cleared, since all of it is outside validArea and gets painted just below.
        picture = Image (Image::RGB, pixelWidth, pixelHeight, false, SoftwareImageType());
        pictureScale = scale;
        validArea.clear();
    }

    if (!validArea.containsRectangle (bounds))
    {
        Graphics painter (picture);
        auto& context = painter.getInternalContext();
        // The still-valid rectangles are in logical units, so they are excluded after the scale
        // transform and land on the matching physical pixels.
        context.addTransform (AffineTransform::scale (scale));
        for (const auto& valid : validArea)
            context.excludeClipRectangle (valid);
        owner.paintEntireComponent (painter, true);
        validArea = bounds;
    }

    // At scale 2, a 300 x 200 component has a 600 x 400 picture, which is drawn at half size back
    // onto 300 x 200.
    g.drawImageTransformed (picture, AffineTransform::scale (1.0f / scale));
}

bool OpaquePictureCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool OpaquePictureCache::invalidate (const Rectangle<int>& area)
{
    // Repainting only part of the component leaves the rest of the picture valid and reusable.
    validArea.subtract (area);
    return true;
}

void OpaquePictureCache::releaseResources()
{
    picture = {};
    validArea.clear();
}
