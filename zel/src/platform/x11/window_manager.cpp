// What the window manager and the X server keep of a window that SDL does
// not set: the layer below, the client area's place, the title whatever the
// locale, and the desktop's DPI.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../../utf8.h"
#include "x11_platform.h"
#include "zel.h"

namespace zel::platform::x11 {

// SDL has a flag for the layer above other windows but none for the layer
// below. On X11 the window manager reads a window's _NET_WM_STATE when the
// window is mapped, so the state "below" is added to it beforehand, as SDL
// itself does for "above" when it creates the window. Other window systems
// keep the normal layer.
void markLayer(Display *display, unsigned long xWindow, const char *stateName) {
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom layer = XInternAtom(display, stateName, False);
    // Added once: a window manager that left the states of a hidden window
    // in place has it there already.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool present = false;
    if (XGetWindowProperty(display, xWindow, state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const Atom *atoms = reinterpret_cast<const Atom *>(data);
            present = std::find(atoms, atoms + count, layer) != atoms + count;
        }
        XFree(data);
    }
    if (!present)
        XChangeProperty(display, xWindow, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char *>(&layer), 1);
}

// Asks the window manager to add a state to a window it manages (the way
// the desktop's conventions give for a mapped window). A manager that was
// still letting the hidden window go when it was shown again may have
// dropped the marked state after reading it: this message comes after the
// window is managed again, so the state holds either way.
void requestState(Display *display, unsigned long xWindow, const char *stateName) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = long(XInternAtom(display, stateName, False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// The position asked for is the client area's, but a window manager puts a
// new window's frame there unless the window's gravity says otherwise:
// StaticGravity in WM_NORMAL_HINTS places the client area at the window's
// own position, with the frame around it. The manager reads the hints when
// the window is first mapped; SDL keeps the gravity when it sets them again.
void placeClientArea(Display *display, unsigned long xWindow) {
    XSizeHints *hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    XGetWMNormalHints(display, xWindow, hints, &supplied);
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
}

// SDL writes a title through the locale's conversions: in a program that
// never called setlocale (the C locale) WM_NAME gets the UTF-8 bytes typed
// as Latin-1, a garbled title. Both names are written here from the UTF-8
// title, whatever the locale.
void writeTitle(Display *display, unsigned long xWindow, const char *title) {
    const size_t size = std::strlen(title);
    XChangeProperty(display, xWindow, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title), int(size));
    // WM_NAME for window managers that read no _NET_WM_NAME: a STRING is
    // Latin-1, printable characters with tab and newline. A character takes
    // one byte there and at least one in UTF-8.
    char latin1[ZEL_WINDOW_MAX_TITLE];
    size_t used = 0;
    for (size_t at = 0; at < size && used < sizeof latin1;) {
        const auto lead = static_cast<unsigned char>(title[at]);
        const size_t length = utf8CharacterLength(title + at, size - at);
        if (length == 0) {  // never in a title from windowTitle
            latin1[used++] = '?';
            at++;
            continue;
        }
        unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) code = code << 6 | (title[at + k] & 0x3F);
        const bool printable = (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF) ||
                               code == '\t' || code == '\n';
        latin1[used++] = printable ? char(code) : '?';
        at += length;
    }
    XChangeProperty(display, xWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(latin1), int(used));
    XFlush(display);
}

void moveClientArea(Display *display, unsigned long xWindow, int x, int y) {
    XMoveWindow(display, xWindow, x, y);
    XFlush(display);
}

// A reparenting window manager that moves a frame owes the client a
// ConfigureNotify of its own in root coordinates, as the server sends none
// when the window keeps its place in the frame; SDL knows a window's place
// from ConfigureNotify alone. Some managers never send it (weston's for
// XWayland, neither after reparenting nor after moving the frame): SDL's
// place stays the one before the window was framed, and the pop-up menus,
// the position handler and the position query with it, far from where the
// window is. So the frame's moves are followed here, and each time the event
// the manager owes goes at the head of SDL's queue, with the place the server
// gives; a manager that does send it sends the same place.
void followPlace(Display *display, const void *xEvent) {
    const auto *event = static_cast<const XEvent *>(xEvent);
    ::Window xWindow = 0, frame = 0;
    if (event->type == ReparentNotify && event->xreparent.event == event->xreparent.window &&
        watching(event->xreparent.window)) {
        xWindow = event->xreparent.window;
        XWindowAttributes parent;
        // A frame already destroyed again: the window is back at the root,
        // and the next ReparentNotify says so.
        tolerateGoneFrame(event->xreparent.parent);
        if (XGetWindowAttributes(display, event->xreparent.parent, &parent) &&
            parent.root != event->xreparent.parent) {
            frame = event->xreparent.parent;
            XSelectInput(display, frame, StructureNotifyMask);
        }
        noteFrame(xWindow, frame);
    } else if (event->type == ConfigureNotify &&
               event->xconfigure.event == event->xconfigure.window) {
        xWindow = framedWindow(event->xconfigure.window);
    }
    if (!xWindow) return;
    // The round trip also brings an error of the selection above.
    XWindowAttributes attributes;
    ::Window child = 0;
    int x = 0, y = 0;
    const bool known =
        XGetWindowAttributes(display, xWindow, &attributes) &&
        XTranslateCoordinates(display, xWindow, attributes.root, 0, 0, &x, &y, &child);
    tolerateGoneFrame(0);
    if (!known) return;
    XEvent configure = {};
    configure.xconfigure.type = ConfigureNotify;
    configure.xconfigure.send_event = True;
    configure.xconfigure.display = display;
    configure.xconfigure.event = xWindow;
    configure.xconfigure.window = xWindow;
    configure.xconfigure.x = x;
    configure.xconfigure.y = y;
    configure.xconfigure.width = attributes.width;
    configure.xconfigure.height = attributes.height;
    configure.xconfigure.border_width = attributes.border_width;
    configure.xconfigure.above = None;
    configure.xconfigure.override_redirect = attributes.override_redirect;
    XPutBackEvent(display, &configure);
}

// The DPI the desktop asks programs to draw at: the Xft.dpi resource in the
// server's resource database (desktops set 192 for a scale of 2), 0 when it
// is not set. Read on a connection of its own, so that it works before any
// window is open and sees the database as it is now.
double xftDpi() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return 0;
    double dpi = 0;
    if (const char *resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char *type = nullptr;
            XrmValue value;
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                dpi = std::strtod(value.addr, nullptr);
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return dpi > 0 ? dpi : 0;
}

}  // namespace zel::platform::x11
