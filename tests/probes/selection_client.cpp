// A CLIPBOARD client that never completes a transfer, for the clipboard
// tests. As an owner it takes the selection, prints "owning" and answers
// each request as MODE says until it is stopped:
//   silent  never answers
//   stall   begins an INCR transfer and never sends a piece
//   die     begins an INCR transfer, sends its first piece and ends
//   huge    begins an INCR transfer announcing 300 MiB
// As `leave` it asks for the selection as UTF8_STRING, deletes the first
// piece of an INCR transfer and destroys its window at once, so that the
// owner's next piece meets a window that is gone (exit 0); exit 1 when the
// answer is no INCR transfer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

static int leave(Display *display, ::Window window, Atom clipboard, Atom incr, Atom utf8) {
    const Atom property = XInternAtom(display, "PASTED", False);
    XSelectInput(display, window, PropertyChangeMask);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionNotify) {
            if (event.xselection.property != property) return 1;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            // Taking the INCR start deletes it: the owner sends the first piece.
            XGetWindowProperty(display, window, property, 0, 1, True, AnyPropertyType, &type,
                               &format, &items, &after, &data);
            if (data) XFree(data);
            if (type != incr) return 1;
        }
        if (event.type == PropertyNotify && event.xproperty.atom == property &&
            event.xproperty.state == PropertyNewValue) {
            // The piece's deletion asks for the next one, which the server
            // takes only after the window is gone (one batch of requests).
            XDeleteProperty(display, window, property);
            XDestroyWindow(display, window);
            XSync(display, False);
            return 0;
        }
    }
}

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "";
    Display *display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    if (std::strcmp(mode, "leave") == 0) return leave(display, window, clipboard, incr, utf8);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) return 3;
    std::printf("owning\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest && std::strcmp(mode, "silent") != 0) {
            const XSelectionRequestEvent &request = event.xselectionrequest;
            XSelectInput(display, request.requestor, PropertyChangeMask);
            const long size = std::strcmp(mode, "huge") == 0 ? 300L << 20 : 4L << 20;
            XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&size), 1);
            XSelectionEvent reply = {};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.property = request.property;
            reply.time = request.time;
            XSendEvent(display, request.requestor, False, NoEventMask,
                       reinterpret_cast<XEvent *>(&reply));
            XFlush(display);
        }
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
            std::strcmp(mode, "die") == 0) {
            const char piece[] = "the first piece";
            XChangeProperty(display, event.xproperty.window, event.xproperty.atom, utf8, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(piece),
                            int(sizeof piece - 1));
            XSync(display, False);
            return 0;
        }
    }
}
