// Window control: title, client size and position, the frame-buffer size,
// showing and hiding, and the monitors with full screen on one of them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness/sink.h"
#include "api_entry.h"
#include "errors.h"
#include "internal.h"
#include "bounds.h"
#include "utf8.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace zel {

namespace {

// A query of one live window into two out-pointers, both required (no
// trace line): body(window, first, second) gives the two values.
template <typename Body>
int32_t windowQuery(const char *function, ZelContext context, int32_t windowId, int32_t *first,
                    int32_t *second, Body &&body) noexcept {
    // The pointers are tested before the body runs, and its results go through locals, so a failed
    // query leaves both of the caller's values untouched.
    return windowEntry(function, 0, context, windowId, untraced(),
                       [&](const Call &call, Window *window) {
                           if (!first || !second) {
                               call.ignored(ZEL_ERROR_NULL_ARGUMENT, "a null pointer");
                               return 0;
                           }
                           // A body that sets neither value gives 0 and 0.
                           int a = 0, b = 0;
                           body(window, a, b);
                           *first = a;
                           *second = b;
                           return 1;
                       });
}

// Shows or hides a window. The first test matters beyond saving a call: hiding a window already
// hidden would read its position again and could overwrite the place kept for its return.
void setShown(Window *window, bool shown) {
    if (window->hidden == !shown) return;
    // A hidden window is nowhere on the screen; it keeps the place it
    // comes back to.
    if (!shown) platform::clientPosition(window->native, window->keptX, window->keptY);
    // Recorded before the platform call, so code that runs on an event delivered during it already
    // sees the new state.
    window->hidden = !shown;
    harness::traceLine("visible %d %d", window->id, shown ? 1 : 0);
    platform::setVisible(window->native, shown);
}

// The monitors now, or false after one line on standard error (once a run)
// when no window system can be reached; reported every time.
bool readMonitors(const Call &call, std::vector<platform::Monitor> &list) {
    // A flag apart from the one in openWindow, so a run without a window system can print one line
    // for opening windows and another for listing monitors.
    static bool reasonPrinted = false;
    std::string reason;
    if (platform::monitors(list, reason)) return true;
    const std::string message = "cannot list the monitors: " + reason;
    if (!reasonPrinted) std::fprintf(stderr, "zel: %s\n", message.c_str());
    reasonPrinted = true;
    reportError(call.handle, ZEL_ERROR_WINDOW_SYSTEM, message.c_str());
    return false;
}

}  // namespace

// Passes a move on to the program's handler unless it repeats the last reported place. It is
// called for a move heard from the platform, and directly by zelSetWindowPosition where no such
// event will come.
void inputWindowPosition(Window *window, int x, int y) {
    if (!window || window->destroyed) return;
    if (window->reportedX == x && window->reportedY == y) return;
    // The creation event comes first, also when it is still owed.
    if (!ensureCreated(window)) return;
    // Stored before the handler runs. If the handler sets the same position again where moves are
    // made directly, the nested call finds no change and returns, and the two do not call each
    // other without end.
    window->reportedX = x;
    window->reportedY = y;
    Context *context = window->context;
    ZelWindowPositionHandler handler = context->handlers.windowPosition;
    if (!handler || !makeWindowCurrent(window)) return;
    harness::traceLine("handler position %d %d %d", window->id, x, y);
    HandlerScope scope(context);
    handler(context->handle, window->id, x, y);
}

}  // namespace zel

using namespace zel;

extern "C" {

ZEL_REGISTRATION(zelWindowPositionCallback, windowPosition, ZelWindowPositionHandler)

int32_t zelSetWindowTitle(ZelContext context, int32_t windowId, const char *title) {
    // The cut title is a temporary that lives until the end of this statement, so its text may be
    // used only during the setTitle call.
    return windowEntry(__func__, 0, context, windowId, traced(" \"%s\"", title ? title : ""),
                       [&](const Call &call, Window *window) {
        platform::setTitle(window->native, windowTitle(call.handle, call.function, title).text);
        return 1;
    });
}

// A size out of range is refused, not cut as it is when a window is made: 0 x 200 returns 0 and
// the window keeps its size.
int32_t zelSetWindowSize(ZelContext context, int32_t windowId, int32_t width, int32_t height) {
    return windowEntry(__func__, 0, context, windowId, traced(" %d %d", width, height),
                       [&](const Call &call, Window *window) {
        if (width < 1 || height < 1 || width > ZEL_WINDOW_MAX_SIDE || height > ZEL_WINDOW_MAX_SIDE) {
            call.ignored(ZEL_ERROR_INVALID_VALUE,
                         "a size outside 1 to " ZEL_BOUND_TEXT(ZEL_WINDOW_MAX_SIDE));
            return 0;
        }
        return guardedCall(call.function, 0, [&] {
            // Only asks the platform for the size. The record's width and height are not written
            // here, so zelGetWindowSize may still give the old size right after this call.
            platform::setClientSize(window->native, width, height);
            return 1;
        });
    });
}

int32_t zelSetWindowPosition(ZelContext context, int32_t windowId, int32_t x, int32_t y) {
    return windowEntry(
        __func__, 0, context, windowId, traced(" %d %d", x, y),
        [&](const Call &call, Window *window) {
            // Checked before anything is stored, so a refused move leaves the kept place as it
            // was.
            if (!platform::placesWindows()) {
                call.ignored(ZEL_ERROR_WINDOW_SYSTEM,
                             "the compositor places the windows; a program cannot here (Wayland)");
                return 0;
            }
            // Kept in the record as well, because zelGetWindowPosition answers from these fields
            // while the window is hidden.
            window->keptX = x;
            window->keptY = y;
            platform::setClientPosition(window->native, x, y);
            // Where the window system keeps no position (headless) the move is
            // made here; elsewhere it is heard back as an event.
            int left = 0, top = 0;
            // Only the return value counts here: false means the platform knows no position and
            // will send no event. left and top are not used.
            if (!platform::clientPosition(window->native, left, top))
                inputWindowPosition(window, x, y);
            return 1;
        });
}

int32_t zelGetWindowPosition(ZelContext context, int32_t windowId, int32_t *x, int32_t *y) {
    // Starts as true so that a query that fails before its body runs, for an unknown window or a
    // null pointer, returns below without a second error.
    bool placed = true;
    const int32_t filled =
        windowQuery(__func__, context, windowId, x, y, [&](Window *window, int &left, int &top) {
            // Where the compositor tells no client its window's place, there
            // is none to give.
            placed = platform::placesWindows();
            // The kept place is the answer for a hidden window and the fallback for a shown one; a
            // platform that knows the position overwrites it two lines below.
            left = placed ? window->keptX : 0;
            top = placed ? window->keptY : 0;
            if (placed && !window->hidden) platform::clientPosition(window->native, left, top);
        });
    // What remains after this test is a query that worked on a platform that tells no positions.
    // The caller's values have then been set to 0, 0, and the call still returns 0 with an error.
    if (!filled || placed) return filled;
    reportError(context, ZEL_ERROR_WINDOW_SYSTEM,
                "the compositor tells no program where its windows are (Wayland)");
    return 0;
}

int32_t zelGetWindowSize(ZelContext context, int32_t windowId, int32_t *width, int32_t *height) {
    // Answers from the record, without asking the platform.
    return windowQuery(__func__, context, windowId, width, height,
                       [](Window *window, int &wide, int &high) {
                           wide = window->width;
                           high = window->height;
                       });
}

int32_t zelGetFramebufferSize(ZelContext context, int32_t windowId, int32_t *width,
                              int32_t *height) {
    // Asked of the platform on each call. The size is in pixels and can differ from the client
    // size where the display is scaled.
    return windowQuery(__func__, context, windowId, width, height,
                       [](Window *window, int &wide, int &high) {
                           platform::framebufferSize(window->native, wide, high);
                       });
}

int32_t zelShowWindow(ZelContext context, int32_t windowId) {
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &, Window *window) {
        setShown(window, true);
        return 1;
    });
}

int32_t zelHideWindow(ZelContext context, int32_t windowId) {
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &, Window *window) {
        setShown(window, false);
        return 1;
    });
}

// Lists the monitors afresh on each call. A result of 0 can also mean that the list could not be
// read, in which case an error has been reported.
int32_t zelGetMonitorCount(ZelContext context) {
    return contextEntry(__func__, 0, context, traced(), [&](const Call &call, Context *) {
        return guardedCall(call.function, 0, [&] {
            std::vector<platform::Monitor> list;
            return readMonitors(call, list) ? int32_t(list.size()) : 0;
        });
    });
}

// Fills one monitor record by index, or leaves the caller's record untouched and returns 0. The
// list is read again here, so an index taken from an earlier count may no longer fit if a monitor
// has been unplugged since.
int32_t zelGetMonitor(ZelContext context, int32_t index, ZelMonitor *monitor) {
    return contextEntry(__func__, 0, context, traced(" %d", index),
                        [&](const Call &call, Context *) {
        if (!monitor) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "a null record");
            return 0;
        }
        return guardedCall(call.function, 0, [&] {
            std::vector<platform::Monitor> list;
            if (!readMonitors(call, list)) return 0;
            // With two monitors, 0 and 1 pass and 2 is refused; with an empty list no index
            // passes.
            if (index < 0 || size_t(index) >= list.size()) {
                call.ignored(ZEL_ERROR_INVALID_VALUE, "no monitor with that index");
                return 0;
            }
            const platform::Monitor &found = list[size_t(index)];
            // Starting from zeros also ends the name: at most sizeof filled.name - 1 bytes are
            // copied into it, so the last byte stays 0.
            ZelMonitor filled = {};
            filled.x = found.x;
            filled.y = found.y;
            filled.width = found.width;
            filled.height = found.height;
            filled.workX = found.workX;
            filled.workY = found.workY;
            filled.workWidth = found.workWidth;
            filled.workHeight = found.workHeight;
            filled.contentScale = found.contentScale;
            // Cut on a character boundary: no UTF-8 sequence is left half.
            const size_t length =
                utf8PrefixLength(found.name.data(), found.name.size(), sizeof filled.name - 1);
            // Copies no closing zero, and relies on the zeroed record for it.
            std::memcpy(filled.name, found.name.data(), length);
            *monitor = filled;
            harness::traceLine("monitor %d \"%s\" %d %d %d %d work %d %d %d %d scale %.3g", index,
                               filled.name, filled.x, filled.y, filled.width, filled.height,
                               filled.workX, filled.workY, filled.workWidth, filled.workHeight,
                               double(filled.contentScale));
            return 1;
        });
    });
}

int32_t zelFullscreenWindowOnMonitor(ZelContext context, int32_t windowId, int32_t index) {
    return windowEntry(__func__, 0, context, windowId, traced(" %d", index),
                       [&](const Call &call, Window *window) {
        // The index is not checked here but by the platform, and a false result is reported as an
        // index that names no monitor.
        if (!platform::setFullscreenOn(window->native, index)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "no monitor with that index");
            return 0;
        }
        return 1;
    });
}

}  // extern "C"
