// The pointer grab an open pop-up menu holds on X11 (x11_platform.h).
#include <X11/Xlib.h>

#include "x11_platform.h"

namespace zel::platform::x11 {

namespace {

Display *catcherDisplay = nullptr;  // the display of the catcher window, when made
::Window catcher = 0;               // an input-only window that holds the grab

}  // namespace

void grabPointer(Display *display) {
    if (!catcherDisplay) {
        // The grab goes to a window SDL does not know, an invisible input-only
        // one off the screen: SDL drops pointer grabs on the crossing events
        // of its own windows, and would take the grab's own for those.
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        catcher =
            XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, catcher);
        catcherDisplay = display;
    }
    // owner_events True: the program's own windows get their events as
    // usual; a press anywhere else is reported to the catcher.
    XGrabPointer(display, catcher, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
}

void ungrabPointer() {
    if (catcherDisplay) {
        XUngrabPointer(catcherDisplay, CurrentTime);
        XDestroyWindow(catcherDisplay, catcher);
        XFlush(catcherDisplay);
    }
    catcherDisplay = nullptr;
    catcher = 0;
}

bool grabEvent(const void *xEvent, bool &grabLost, int &button, int &rootX, int &rootY) {
    const XEvent &event = *static_cast<const XEvent *>(xEvent);
    // SDL lets go of every pointer grab when the focus changes; an ungrab
    // shows as crossing events of mode NotifyUngrab.
    if (event.type == FocusIn || event.type == FocusOut ||
        ((event.type == EnterNotify || event.type == LeaveNotify) &&
         event.xcrossing.mode == NotifyUngrab))
        grabLost = true;
    if (event.type != ButtonPress || event.xbutton.button < 1 || event.xbutton.button > 3)
        return false;
    button = int(event.xbutton.button);  // X numbers left, middle, right 1, 2, 3 too
    rootX = event.xbutton.x_root;
    rootY = event.xbutton.y_root;
    return true;
}

}  // namespace zel::platform::x11
