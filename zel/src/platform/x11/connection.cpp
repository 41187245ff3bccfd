// The X connection: whether a server takes one before SDL tries, and the
// loop's wait on the connection SDL reads.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "../../utf8.h"
#include "x11_platform.h"

namespace zel::platform::x11 {

namespace {

xcb_connection_t *held = nullptr;  // the connection a reachable server took

}  // namespace

// Whether the X server `display` names takes a connection; when it does not,
// why, as a line's words. SDL would otherwise go on to its offscreen driver
// in silence. A server that refuses gives its reason, which libxcb writes
// to standard error itself: the descriptor is a pipe meanwhile, so that the
// reason comes in the library's own line. The connection made is kept in
// `held` until SDL has its own: a server whose last client leaves resets,
// and a client that connects meanwhile waits for the reset or is dropped.
bool reachable(const char *display, std::string &reason) {
    dropProbe();
    int ends[2] = {-1, -1};
    int savedError = -1;
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        savedError = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (savedError < 0 || dup2(ends[1], 2) < 0) {
            if (savedError >= 0) close(savedError);
            savedError = -1;
        }
    }
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display, &screen);
    const int error = xcb_connection_has_error(connection);
    if (error == 0)
        held = connection;
    else
        xcb_disconnect(connection);
    std::string refusal;
    if (savedError >= 0) {
        dup2(savedError, 2);
        close(savedError);
    }
    if (ends[0] >= 0) {
        close(ends[1]);
        char text[512];
        const ssize_t got = read(ends[0], text, sizeof text);
        if (got > 0) refusal.assign(text, size_t(got));
        close(ends[0]);
    }
    if (error == 0) return true;
    while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r' ||
                                refusal.back() == ' '))
        refusal.pop_back();
    for (char &c : refusal)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const std::string name = shownName(display);
    if (!refusal.empty())
        reason = "the X server on " + name + " refused the connection: " + shownName(refusal);
    else if (error == XCB_CONN_CLOSED_PARSE_ERR)
        reason = "cannot connect to the X server on display " + name +
                 " (it is not a display name)";
    else if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        reason = "cannot connect to the X server on display " + name +
                 " (the server has no such screen)";
    else
        reason = "cannot connect to the X server on display " + name;
    reason += "; run with ZEL_HEADLESS=1 to draw offscreen";
    return false;
}

void dropProbe() {
    if (held) xcb_disconnect(held);
    held = nullptr;
}

bool eventsQueued(Display *display) { return XEventsQueued(display, QueuedAlready) > 0; }

bool waitOnConnection(Display *display, int timeoutMs) {
    // Requests still buffered may be what the next event answers, so they go
    // first; the flush also reads what has arrived, and events that it or
    // the OpenGL driver read off the connection are queued.
    XFlush(display);
    if (eventsQueued(display)) return false;
    pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
    return poll(&descriptor, 1, timeoutMs < 0 ? -1 : timeoutMs) == 0;
}

void sync(Display *display) { XSync(display, False); }

}  // namespace zel::platform::x11
