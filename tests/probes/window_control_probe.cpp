// A probe for the window-control tests: a framed window "Control 1" with its
// client area at (200, 150) and a borderless one "Control 2" at (520, 150),
// each 240 by 160. It prints every reshape, focus and entry handler call,
// one line each. Keys typed into either window act on window 1, so that a
// test drives the calls from a script or from xdotool alike:
//   t  title "Retitled"            s  size 300 by 200       p  position 150, 300
//   h  hide                        v  show                  q  print its place
//   f  full screen on monitor 0    F  on monitor 1          n  back to standard
//   m  print the monitors          x  calls the library must refuse
// Each action prints "did KEY RESULT". It ends when both windows are closed.
// PROBE_LAYER=below or above keeps window 1 below or above other windows.
// PROBE_WATCH=1 also prints every window-position and window-state handler
// call ("position WINDOW X Y", "state WINDOW STATE"), and adds the keys
//   P  position 150, 300 again (no move)
//   z  maximize    i  iconify    r  restore    u  full screen
//   e  end: both windows destroyed
// PROBE_GREEN=1 clears window 1 to pure green, so that a picture of the
// screen tells its client area from anything else, and makes window 2 16 by
// 16, so that it hides little of window 1 wherever the compositor puts it.
#include <GL/gl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zel.h"

static void say(const char *format, int a, int b = 0, int c = 0) {
    std::printf(format, a, b, c);
    std::printf("\n");
    std::fflush(stdout);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

static bool green = false;

static void onDisplay(ZelContext context, int32_t window) {
    if (green) glClearColor(0.0f, window == 1 ? 1.0f : 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onReshape(ZelContext, int32_t window, int32_t width, int32_t height) {
    say("reshape %d %d %d", window, width, height);
}

static void onFocus(ZelContext, int32_t window, int32_t gained) { say("focus %d %d", window, gained); }

static void onEntry(ZelContext, int32_t window, int32_t entered) { say("entry %d %d", window, entered); }

static void onPosition(ZelContext, int32_t window, int32_t x, int32_t y) {
    say("position %d %d %d", window, x, y);
}

static void onState(ZelContext, int32_t window, int32_t state) { say("state %d %d", window, state); }

static void printPlace(ZelContext context) {
    int32_t x = 0, y = 0, width = 0, height = 0, pixelsWide = 0, pixelsHigh = 0;
    zelGetWindowPosition(context, 1, &x, &y);
    zelGetWindowSize(context, 1, &width, &height);
    zelGetFramebufferSize(context, 1, &pixelsWide, &pixelsHigh);
    std::printf("place 1 %d %d %d %d framebuffer %d %d\n", x, y, width, height, pixelsWide,
                pixelsHigh);
    std::fflush(stdout);
}

static void printMonitors(ZelContext context) {
    int32_t count = zelGetMonitorCount(context);
    say("monitors %d", count);
    for (int32_t index = 0; index < count; ++index) {
        ZelMonitor monitor;
        if (!zelGetMonitor(context, index, &monitor)) continue;
        std::printf("monitor %d %d %d %d %d work %d %d %d %d scale %g name %s\n", index,
                    monitor.x, monitor.y, monitor.width, monitor.height, monitor.workX,
                    monitor.workY, monitor.workWidth, monitor.workHeight,
                    double(monitor.contentScale), monitor.name);
    }
    std::fflush(stdout);
}

// Calls that name no monitor, no size or no record: each must return 0.
static int refusedCalls(ZelContext context) {
    ZelMonitor monitor;
    int32_t x = 0;
    return zelGetMonitor(context, -1, &monitor) + zelGetMonitor(context, 1, &monitor) +
           zelGetMonitor(context, INT_MAX, &monitor) + zelGetMonitor(context, 0, nullptr) +
           zelFullscreenWindowOnMonitor(context, 1, -1) + zelSetWindowSize(context, 1, 0, 10) +
           zelSetWindowSize(context, 1, 10, 16385) + zelGetWindowPosition(context, 1, &x, nullptr) +
           zelGetWindowSize(context, 1, nullptr, &x) + zelGetFramebufferSize(context, 3, &x, &x) +
           zelSetWindowTitle(context, 3, "none") + zelHideWindow(context, 0);
}

static void onKey(ZelContext context, int32_t, int32_t key, int32_t state) {
    if (state != ZEL_KEY_PRESSED) return;
    int result = -1;
    switch (key) {
    case 't': result = zelSetWindowTitle(context, 1, "Retitled"); break;
    case 's': result = zelSetWindowSize(context, 1, 300, 200); break;
    case 'p': result = zelSetWindowPosition(context, 1, 150, 300); break;
    case 'P': result = zelSetWindowPosition(context, 1, 150, 300); break;
    case 'z': result = zelMaximizeWindow(context, 1); break;
    case 'i': result = zelIconifyWindow(context, 1); break;
    case 'r': result = zelRestoreWindow(context, 1); break;
    case 'u': result = zelFullscreenWindow(context, 1); break;
    case 'e': result = zelDestroyWindow(context, 1) + zelDestroyWindow(context, 2); break;
    case 'h': result = zelHideWindow(context, 1); break;
    case 'v': result = zelShowWindow(context, 1); break;
    case 'f': result = zelFullscreenWindowOnMonitor(context, 1, 0); break;
    case 'F': result = zelFullscreenWindowOnMonitor(context, 1, 1); break;
    case 'n': result = zelStandardWindow(context, 1); break;
    case 'q': printPlace(context); return;
    case 'm': printMonitors(context); return;
    case 'x': result = refusedCalls(context); break;
    default: return;
    }
    say("did %c %d", key, result);
}

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    const char *layer = std::getenv("PROBE_LAYER");
    if (layer && std::strcmp(layer, "below") == 0)
        zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_BELOW, 0, 0);
    if (layer && std::strcmp(layer, "above") == 0)
        zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_ABOVE, 0, 0);
    zelCreateWindowEx(context, "Control 1", 200, 150, 240, 160);
    zelInitWindowProperty(context, ZEL_PROPERTY_LAYER_NORMAL, 0, 0);
    zelInitWindowProperty(context, ZEL_PROPERTY_BORDERLESS, 0, 0);
    const char *greenSetting = std::getenv("PROBE_GREEN");
    green = greenSetting && std::strcmp(greenSetting, "1") == 0;
    zelCreateWindowEx(context, "Control 2", 520, 150, green ? 16 : 240, green ? 16 : 160);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelFocusCallback(context, onFocus);
    zelEntryCallback(context, onEntry);
    zelKeyboardCallback(context, onKey);
    const char *watch = std::getenv("PROBE_WATCH");
    if (watch && std::strcmp(watch, "1") == 0) {
        zelWindowPositionCallback(context, onPosition);
        zelWindowStateCallback(context, onState);
    }
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
