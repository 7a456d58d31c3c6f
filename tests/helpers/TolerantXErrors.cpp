// A plug-in's windows live in a host that handles X errors. These tests are the host, and
// Xvfb runs without a window manager, so the window-manager atoms that the framework asks for
// "only if they exist" come back as None and the server refuses properties set with them.
// Xlib's default handler would end the process on that; a host's handler carries on.

#include <X11/Xlib.h>

namespace
{
int carryOn (Display*, XErrorEvent*)
{
    return 0;
}

const auto previousHandler = XSetErrorHandler (carryOn);
} // namespace
