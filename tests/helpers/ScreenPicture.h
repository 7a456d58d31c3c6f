/*
 * Opens its own connection to the X display when constructed and, if both the display and the
 * window's peer exist, copies the window's on-screen pixels into an XImage through the peer's
 * native handle. The image and the display connection are owned by the object and freed in the
 * destructor, which is why copying is deleted.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// What the X server shows of a window, read back pixel by pixel.
class ScreenPicture
{
public:
    explicit ScreenPicture (juce::Component& window)
    {
        if (display == nullptr || window.getPeer() == nullptr)
            return;
        const auto handle = (::Window) (juce::pointer_sized_uint)window.getPeer()->getNativeHandle();
        image = XGetImage (display, handle, 0, 0, (unsigned)window.getWidth(), (unsigned)window.getHeight(), AllPlanes,
                           ZPixmap);
    }

    ~ScreenPicture()
    {
        if (image != nullptr)
            XDestroyImage (image);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ScreenPicture (const ScreenPicture&) = delete;
    ScreenPicture& operator= (const ScreenPicture&) = delete;

    // width, height and rgb read through image, so call them only while isValid holds.
    bool isValid() const { return image != nullptr; }
    int width() const { return image->width; }
    int height() const { return image->height; }
    // Keeps the low 24 bits of the server's pixel value, so it can be compared with a 0xRRGGBB
    // value such as HostWindow::background.
    juce::uint32 rgb (int x, int y) const { return (juce::uint32)XGetPixel (image, x, y) & 0xffffffu; }

private:
    ::Display* display = XOpenDisplay (nullptr);
    XImage* image = nullptr;
};
