// Xlib's default handlers end the process: on an X error with a
// multi-line report and status 1, on the loss of the connection with one or
// two lines depending on what the last read returned. The library replaces
// both while SDL's X11 driver runs.
#include "x11_platform.h"
#include "../../utf8.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace zel::platform::x11 {

namespace {

struct Watched {
    NativeWindow *native = nullptr;
    unsigned long xWindow = 0;
    bool gone = false;  // the server said so (DestroyNotify or an error)
    bool handedOut = false;
    unsigned long frame = 0;  // the window manager's frame, its parent (0: the root)
};

// A handful of windows at most: a plain list.
std::vector<Watched> watched;
// A window manager's frame whose events are being selected: it may have been
// destroyed already (see followFrame).
unsigned long selectingFrame = 0;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;
bool installed = false;
int glxErrorBase = -1;
Display *eventDisplay = nullptr;  // SDL's connection for the windows' events
// GLX's error numbers, from its protocol (GL/glxproto.h), added to its base.
constexpr int kGlxBadDrawable = 2, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12;

// The library's own connections. The clipboard's thread reads its entry
// while the program's thread may add another: atomics, set before use.
struct Owned {
    std::atomic<Display *> display{nullptr};
    std::atomic<ConnectionErrorHandler> handler{nullptr};
};
Owned owned[4];

Watched *find(unsigned long xWindow) {
    for (Watched &entry : watched)
        if (entry.xWindow == xWindow) return &entry;
    return nullptr;
}

// Core requests that only read a window's state.
bool isQuery(unsigned char requestCode) {
    switch (requestCode) {
        case X_GetWindowAttributes:
        case X_GetGeometry:
        case X_QueryTree:
        case X_GetProperty:
        case X_ListProperties:
        case X_QueryPointer:
        case X_TranslateCoords:
            return true;
        default:
            return false;
    }
}

bool anyGone() {
    return std::any_of(watched.begin(), watched.end(), [](const Watched &w) { return w.gone; });
}

// Called by Xlib while it reads the connection; it may not make requests.
int onXError(Display *display, XErrorEvent *error) {
    for (Owned &entry : owned) {
        if (entry.display.load() != display) continue;
        if (ConnectionErrorHandler handler = entry.handler.load())
            handler(display, error->resourceid, error->error_code);
        return 0;
    }
    Watched *entry = find(error->resourceid);
    if (display == eventDisplay && error->error_code == BadWindow && selectingFrame != 0 &&
        error->resourceid == selectingFrame)
        return 0;
    switch (error->error_code) {
        case BadWindow:
        case BadDrawable:
            // The window no longer exists on the server.
            if (entry) {
                entry->gone = true;
                return 0;
            }
            // After a window of ours went, SDL goes on with what its failed
            // queries of it left unset, such as the window's parent, and
            // those requests fail too.
            if (anyGone()) return 0;
            // A question about a window that is not ours, which another
            // client may destroy at any moment: SDL asks for a window's
            // parent (a window manager's frame) and then where that parent
            // is, and a manager that hides or lets go of the window destroys
            // the frame in between. The question goes unanswered (Xlib
            // returns a failure, SDL keeps the place the event gave); asking
            // changes nothing on the server, so nothing is lost. Only on
            // SDL's connection: the program's own connections keep theirs.
            if (display == eventDisplay && entry == nullptr && isQuery(error->request_code))
                return 0;
            break;
        case BadMatch:
            // Carries no resource; requests still under way for a window of
            // ours that went (focus, input selection) fail this way too.
            if (anyGone()) return 0;
            break;
        default:
            // GLX's own errors for a drawable that no longer exists: the
            // library's GLX connection may hear of the window's going (its
            // swap fails) before SDL's connection reads the DestroyNotify.
            if (glxErrorBase >= 0 && entry &&
                (error->error_code == glxErrorBase + kGlxBadDrawable ||
                 error->error_code == glxErrorBase + kGlxBadWindow ||
                 error->error_code == glxErrorBase + kGlxBadCurrentDrawable)) {
                entry->gone = true;
                return 0;
            }
            // Extension errors about a drawable (GLX, Present) name it.
            if (error->error_code >= FirstExtensionError && entry && entry->gone) return 0;
            break;
    }
    if (previousErrorHandler) return previousErrorHandler(display, error);
    return 0;
}

// Xlib exits when this returns; it never does. The program's and the
// library's exit-time clean-up would only make requests on a connection that
// is gone, so the process ends here, after what it printed is written out.
[[noreturn]] int onIOError(Display *display) {
    std::fprintf(stderr, "zel: lost the connection to the X server on display %s\n",
                 shownName(DisplayString(display)).c_str());
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

void installErrorHandlers() {
    if (installed) return;
    installed = true;
    previousErrorHandler = XSetErrorHandler(onXError);
    previousIOErrorHandler = XSetIOErrorHandler(onIOError);
}

void removeErrorHandlers() {
    if (!installed) return;
    installed = false;
    watched.clear();
    // Put the earlier handlers back only where ours are still in force.
    XErrorHandler error = XSetErrorHandler(previousErrorHandler);
    if (error != onXError) XSetErrorHandler(error);
    XIOErrorHandler io = XSetIOErrorHandler(previousIOErrorHandler);
    if (io != onIOError) XSetIOErrorHandler(io);
    previousErrorHandler = nullptr;
    previousIOErrorHandler = nullptr;
    glxErrorBase = -1;
    eventDisplay = nullptr;
}

void ownConnection(Display *display, ConnectionErrorHandler handler) {
    for (Owned &entry : owned) {
        if (entry.display.load() != nullptr) continue;
        entry.handler.store(handler);
        entry.display.store(display);
        return;
    }
}

void disownConnection(Display *display) {
    for (Owned &entry : owned) {
        if (entry.display.load() != display) continue;
        entry.display.store(nullptr);
        entry.handler.store(nullptr);
    }
}

void noteEventDisplay(Display *display) { eventDisplay = display; }

void noteGlxErrorBase(int base) { glxErrorBase = base; }

void watchWindow(NativeWindow *native, unsigned long xWindow) {
    if (!installed || !native || xWindow == 0 || find(xWindow)) return;
    Watched entry;
    entry.native = native;
    entry.xWindow = xWindow;
    watched.push_back(entry);
}

void forgetWindow(unsigned long xWindow) {
    watched.erase(std::remove_if(watched.begin(), watched.end(),
                                 [xWindow](const Watched &w) { return w.xWindow == xWindow; }),
                  watched.end());
}

void noteEvent(const void *xEvent) {
    const auto *event = static_cast<const XEvent *>(xEvent);
    if (event->type != DestroyNotify) return;
    if (Watched *entry = find(event->xdestroywindow.window)) entry->gone = true;
}

void prepareDestroy(Display *display, unsigned long xWindow) {
    const Watched *entry = find(xWindow);
    if (!entry || !entry->gone) return;
    // SDL hides a window it believes shown before destroying it, and it may
    // still believe so: its reading of the window manager's state of a
    // window that is gone fails and reads as shown. Its hide asks the
    // server whether the window is mapped (a question that fails now, its
    // answer unset) and then waits for the window's UnmapNotify, which a
    // window that is gone never sends again. An UnmapNotify put at the head
    // of the queue ends that wait; when SDL does not wait, SDL skips it
    // later as the event of a window it no longer knows.
    XEvent unmap = {};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.send_event = True;
    unmap.xunmap.display = display;
    unmap.xunmap.event = xWindow;
    unmap.xunmap.window = xWindow;
    XPutBackEvent(display, &unmap);
}

bool watching(unsigned long xWindow) {
    return find(xWindow) != nullptr;
}

void noteFrame(unsigned long xWindow, unsigned long frame) {
    if (Watched *entry = find(xWindow)) entry->frame = frame;
}

unsigned long framedWindow(unsigned long frame) {
    if (frame == 0) return 0;
    for (const Watched &entry : watched)
        if (entry.frame == frame && !entry.gone) return entry.xWindow;
    return 0;
}

void tolerateGoneFrame(unsigned long frame) {
    selectingFrame = frame;
}

NativeWindow *takeGoneWindow() {
    for (Watched &entry : watched) {
        if (entry.gone && !entry.handedOut) {
            entry.handedOut = true;
            return entry.native;
        }
    }
    return nullptr;
}

}  // namespace zel::platform::x11
