/*
 * CachedPicture paints a callback into an ARGB software image at physical pixel size and repaints
 * it only when it is stale or the area or scale has changed. Every other paint is one scaled copy
 * of that image. ComponentPictureCache puts it under a component's painting and paints the
 * component directly whenever draw declines.
 */
#include "lookandfeel/CachedPicture.h"

#include <cmath>

using namespace juce;

bool isWholePixelScale (float physicalScale) noexcept
{
    // Scales 1.0, 2.0 and 3.0 pass. Scales 1.5 and 0.5 fail, since values below 1 are refused even
    // though they are whole fractions.
    return physicalScale >= 1.0f && approximatelyEqual (physicalScale, std::round (physicalScale));
}

bool CachedPicture::draw (Graphics& g, Rectangle<int> area, float opacity, const std::function<void (Graphics&)>& paint)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!isWholePixelScale (scale) || area.isEmpty())
    {
        // The image is freed while it cannot be used, and the picture is marked stale, so a return
        // to a whole scale repaints it.
        release();
        return false;
    }

    if (stale || area != drawnArea || !approximatelyEqual (scale, drawnScale))
    {
        const auto pixelWidth = roundToInt ((float)area.getWidth() * scale);
        const auto pixelHeight = roundToInt ((float)area.getHeight() * scale);
        // An image of the same size is reused and cleared to transparent instead of being
        // allocated again.
        if (image.getWidth() == pixelWidth && image.getHeight() == pixelHeight)
            image.clear (image.getBounds());
        else
            image = Image (Image::ARGB, pixelWidth, pixelHeight, true, SoftwareImageType());

        Graphics picture (image);
        // With scale 2 and an area of 100x40 at (10, 5), the image is 200x80 and the area's corner
        // maps to pixel (0, 0).
        picture.addTransform (AffineTransform::translation ((float)-area.getX(), (float)-area.getY()).scaled (scale));
        paint (picture);
        drawnArea = area;
        drawnScale = scale;
        stale = false;
    }

    g.setOpacity (opacity);
    // This is the inverse mapping: it shrinks the image by 1/scale and then moves it to the area's
    // position.
    g.drawImageTransformed (image,
                            AffineTransform::scale (1.0f / scale).translated ((float)area.getX(), (float)area.getY()));
    return true;
}

void CachedPicture::invalidate() noexcept
{
    stale = true;
}

void CachedPicture::release() noexcept
{
    image = {};
    stale = true;
}

ComponentPictureCache::ComponentPictureCache (Component& ownerToCache) noexcept
    : owner (ownerToCache)
{
}

void ComponentPictureCache::paint (Graphics& g)
{
    // The component's alpha is ignored inside the picture, because draw applies it as opacity. The
    // direct fallback passes false so that the component applies its alpha itself.
    if (!picture.draw (g, owner.getLocalBounds(), owner.getAlpha(),
                       [this] (Graphics& pictureGraphics) { owner.paintEntireComponent (pictureGraphics, true); }))
        owner.paintEntireComponent (g, false);
}

bool ComponentPictureCache::invalidateAll()
{
    picture.invalidate();
    return true;
}

bool ComponentPictureCache::invalidate (const Rectangle<int>&)
{
    // The rectangle is ignored, and any change marks the whole picture stale.
    picture.invalidate();
    return true;
}

void ComponentPictureCache::releaseResources()
{
    picture.release();
}
