// Window control: title, client size and position, the frame-buffer size,
// showing and hiding, and the monitors with full screen on one of them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "internal.h"
#include "utf8.h"
#include "platform/platform.h"

// A bound as text, for the line that names it.
#define ZEL_NUMBER_TEXT(number) #number
#define ZEL_BOUND_TEXT(bound) ZEL_NUMBER_TEXT(bound)

namespace zel {

namespace {

// Both out-pointers of a query, or null after saying why the call is
// ignored.
Window *queried(const char *function, ZelContext context, int32_t id, const void *first,
                const void *second) {
    Window *window = liveWindow(function, context, id);
    if (window && (!first || !second)) {
        ignoredCall(function, "a null pointer");
        return nullptr;
    }
    return window;
}

void setShown(Window *window, bool shown) {
    if (window->hidden == !shown) return;
    // A hidden window is nowhere on the screen; it keeps the place it
    // comes back to.
    if (!shown) platform::clientPosition(window->native, window->keptX, window->keptY);
    window->hidden = !shown;
    harness::traceLine("visible %d %d", window->id, shown ? 1 : 0);
    platform::setVisible(window->native, shown);
}

// The monitors now, or false after one line on standard error (once a run)
// when no window system can be reached.
bool readMonitors(std::vector<platform::Monitor> &list) {
    static bool reasonPrinted = false;
    std::string reason;
    if (platform::monitors(list, reason)) return true;
    if (!reasonPrinted) std::fprintf(stderr, "zel: cannot list the monitors: %s\n", reason.c_str());
    reasonPrinted = true;
    return false;
}

}  // namespace

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelSetWindowTitle(ZelContext context, int32_t windowId, const char *title) {
    return guardedCall("zelSetWindowTitle", 0, [&] {
        harness::traceLine("zelSetWindowTitle %u %d \"%s\"", context, windowId, title ? title : "");
        Window *window = liveWindow("zelSetWindowTitle", context, windowId);
        if (!window) return 0;
        platform::setTitle(window->native, windowTitle("zelSetWindowTitle", title).text);
        return 1;
    });
}

int32_t zelSetWindowSize(ZelContext context, int32_t windowId, int32_t width, int32_t height) {
    return guardedCall("zelSetWindowSize", 0, [&] {
        harness::traceLine("zelSetWindowSize %u %d %d %d", context, windowId, width, height);
        Window *window = liveWindow("zelSetWindowSize", context, windowId);
        if (!window) return 0;
        if (width < 1 || height < 1 || width > ZEL_WINDOW_MAX_SIDE || height > ZEL_WINDOW_MAX_SIDE) {
            ignoredCall("zelSetWindowSize", "a size outside 1 to " ZEL_BOUND_TEXT(ZEL_WINDOW_MAX_SIDE));
            return 0;
        }
        return guardedCall("zelSetWindowSize", 0, [&] {
            platform::setClientSize(window->native, width, height);
            return 1;
        });
    });
}

int32_t zelSetWindowPosition(ZelContext context, int32_t windowId, int32_t x, int32_t y) {
    return guardedCall("zelSetWindowPosition", 0, [&] {
        harness::traceLine("zelSetWindowPosition %u %d %d %d", context, windowId, x, y);
        Window *window = liveWindow("zelSetWindowPosition", context, windowId);
        if (!window) return 0;
        window->keptX = x;
        window->keptY = y;
        platform::setClientPosition(window->native, x, y);
        return 1;
    });
}

int32_t zelGetWindowPosition(ZelContext context, int32_t windowId, int32_t *x, int32_t *y) {
    return guardedCall("zelGetWindowPosition", 0, [&] {
        Window *window = queried("zelGetWindowPosition", context, windowId, x, y);
        if (!window) return 0;
        int left = window->keptX, top = window->keptY;
        if (!window->hidden) platform::clientPosition(window->native, left, top);
        *x = left;
        *y = top;
        return 1;
    });
}

int32_t zelGetWindowSize(ZelContext context, int32_t windowId, int32_t *width, int32_t *height) {
    return guardedCall("zelGetWindowSize", 0, [&] {
        Window *window = queried("zelGetWindowSize", context, windowId, width, height);
        if (!window) return 0;
        *width = window->width;
        *height = window->height;
        return 1;
    });
}

int32_t zelGetFramebufferSize(ZelContext context, int32_t windowId, int32_t *width,
                              int32_t *height) {
    return guardedCall("zelGetFramebufferSize", 0, [&] {
        Window *window = queried("zelGetFramebufferSize", context, windowId, width, height);
        if (!window) return 0;
        int pixelsWide = 0, pixelsHigh = 0;
        platform::framebufferSize(window->native, pixelsWide, pixelsHigh);
        *width = pixelsWide;
        *height = pixelsHigh;
        return 1;
    });
}

int32_t zelShowWindow(ZelContext context, int32_t windowId) {
    return guardedCall("zelShowWindow", 0, [&] {
        harness::traceLine("zelShowWindow %u %d", context, windowId);
        Window *window = liveWindow("zelShowWindow", context, windowId);
        if (!window) return 0;
        setShown(window, true);
        return 1;
    });
}

int32_t zelHideWindow(ZelContext context, int32_t windowId) {
    return guardedCall("zelHideWindow", 0, [&] {
        harness::traceLine("zelHideWindow %u %d", context, windowId);
        Window *window = liveWindow("zelHideWindow", context, windowId);
        if (!window) return 0;
        setShown(window, false);
        return 1;
    });
}

int32_t zelGetMonitorCount(ZelContext context) {
    return guardedCall("zelGetMonitorCount", 0, [&] {
        harness::traceLine("zelGetMonitorCount %u", context);
        if (!contextForHandle(context)) {
            ignoredCall("zelGetMonitorCount", "unknown context");
            return 0;
        }
        return guardedCall("zelGetMonitorCount", 0, [&] {
            std::vector<platform::Monitor> list;
            return readMonitors(list) ? int32_t(list.size()) : 0;
        });
    });
}

int32_t zelGetMonitor(ZelContext context, int32_t index, ZelMonitor *monitor) {
    return guardedCall("zelGetMonitor", 0, [&] {
        harness::traceLine("zelGetMonitor %u %d", context, index);
        if (!contextForHandle(context)) {
            ignoredCall("zelGetMonitor", "unknown context");
            return 0;
        }
        if (!monitor) {
            ignoredCall("zelGetMonitor", "a null record");
            return 0;
        }
        return guardedCall("zelGetMonitor", 0, [&] {
            std::vector<platform::Monitor> list;
            if (!readMonitors(list)) return 0;
            if (index < 0 || size_t(index) >= list.size()) {
                ignoredCall("zelGetMonitor", "no monitor with that index");
                return 0;
            }
            const platform::Monitor &found = list[size_t(index)];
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
    return guardedCall("zelFullscreenWindowOnMonitor", 0, [&] {
        harness::traceLine("zelFullscreenWindowOnMonitor %u %d %d", context, windowId, index);
        Window *window = liveWindow("zelFullscreenWindowOnMonitor", context, windowId);
        if (!window) return 0;
        if (!platform::setFullscreenOn(window->native, index)) {
            ignoredCall("zelFullscreenWindowOnMonitor", "no monitor with that index");
            return 0;
        }
        return 1;
    });
}

}  // extern "C"
