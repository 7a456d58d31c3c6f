/*
 * Looks through the root window's direct children for the first one whose X class hint matches and
 * which is currently viewable.
 */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <optional>

// The mapped top-level window of the application with the given X class, if there is one.
inline std::optional<::Window> findApplicationWindow (::Display* display, const char* applicationClass)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<::Window> found;
    for (unsigned i = 0; i < count && ! found.has_value(); ++i)
    {
        XClassHint hint {};
        XWindowAttributes attributes {};
        if (XGetClassHint (display, children[i], &hint) != 0)
        {
            // Only windows the server reports as viewable count, so an unmapped window is passed
            // over.
            if (hint.res_class != nullptr && std::strcmp (hint.res_class, applicationClass) == 0
                && XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                found = children[i];
            // XGetClassHint allocates both strings, which must be freed whether or not this child
            // matched.
            XFree (hint.res_name);
            XFree (hint.res_class);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
