// A probe for the strings and sizes a window hands to the window system. It
// calls no setlocale, as a program ported from elsewhere does not. From the
// environment:
//   PROBE_TITLE, PROBE_REPEAT    the title, repeated that often (default 1)
//   PROBE_RETITLE                the title key t sets, repeated as often
//   PROBE_WIDTH, PROBE_HEIGHT    the size asked for (default 200 by 100)
//   PROBE_PROPERTY=1             the size through ZEL_PROPERTY_SIZE and
//                                zelCreateWindow, not zelCreateWindowEx
// It prints "window ID WIDTH HEIGHT" once made; key t prints "retitled
// RESULT", key q destroys the window, which ends the run.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zel.h"

static std::string repeated(const char *variable) {
    const char *text = std::getenv(variable);
    const char *count = std::getenv("PROBE_REPEAT");
    const long times = count ? std::atol(count) : 1;
    std::string out;
    for (long i = 0; text && i < times; ++i) out += text;
    return out;
}

static int number(const char *variable, int fallback) {
    const char *text = std::getenv(variable);
    return text ? std::atoi(text) : fallback;
}

static void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onReshape(ZelContext, int32_t, int32_t, int32_t) {}

static void onKey(ZelContext context, int32_t window, int32_t key, int32_t state) {
    if (state != ZEL_KEY_PRESSED) return;
    if (key == 't') {
        const int result = zelSetWindowTitle(context, window, repeated("PROBE_RETITLE").c_str());
        std::printf("retitled %d\n", result);
        std::fflush(stdout);
    } else if (key == 'q') {
        zelDestroyWindow(context, window);
    }
}

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    const std::string title = repeated("PROBE_TITLE");
    const int width = number("PROBE_WIDTH", 200), height = number("PROBE_HEIGHT", 100);
    int32_t window = 0;
    if (number("PROBE_PROPERTY", 0)) {
        zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, width, height);
        window = zelCreateWindow(context, title.c_str());
    } else {
        window = zelCreateWindowEx(context, title.c_str(), 100, 100, width, height);
    }
    int32_t madeWidth = 0, madeHeight = 0;
    zelGetWindowSize(context, window, &madeWidth, &madeHeight);
    std::printf("window %d %d %d\n", window, madeWidth, madeHeight);
    std::fflush(stdout);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelKeyboardCallback(context, onKey);
    zelMainLoop(context);
    zelFreeContext(&context);
    return window ? 0 : 1;
}
