// A probe for the real-input tests: a framed window "Input 1" with its
// client area at (200, 150) and a borderless one "Input 2" at (520, 150),
// each 240 by 160. It prints every pointer and key handler call, one line
// each, and ends when both windows are closed. PROBE_MARKED=1 clears window 1
// to pure red and window 2 to pure blue, so that a picture of the screen
// tells them apart where the window system places them, and also prints
// every focus and entry handler call ("focus WINDOW 1|0", "entry ...").
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "zel.h"

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

static bool marked = false;

static void onDisplay(ZelContext context, int32_t window) {
    if (marked) glClearColor(window == 1 ? 1.0f : 0.0f, 0.0f, window == 1 ? 0.0f : 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onClick(ZelContext, int32_t window, int32_t code, int32_t button, int32_t x, int32_t y) {
    std::printf("click %d %d %d %d %d\n", window, code, button, x, y);
    std::fflush(stdout);
}

static void onDrag(ZelContext, int32_t window, int32_t buttons, int32_t x, int32_t y) {
    std::printf("drag %d %d %d %d\n", window, buttons, x, y);
    std::fflush(stdout);
}

static void onKey(ZelContext, int32_t window, int32_t key, int32_t state) {
    std::printf("key %d %d %d\n", window, key, state);
    std::fflush(stdout);
}

static void onSystemKey(ZelContext, int32_t window, int32_t key, int32_t state) {
    std::printf("syskey %d %d %d\n", window, key, state);
    std::fflush(stdout);
}

static void onFocus(ZelContext, int32_t window, int32_t gained) {
    std::printf("focus %d %d\n", window, gained);
    std::fflush(stdout);
}

static void onEntry(ZelContext, int32_t window, int32_t entered) {
    std::printf("entry %d %d\n", window, entered);
    std::fflush(stdout);
}

int main() {
    const char *mark = std::getenv("PROBE_MARKED");
    marked = mark && std::atoi(mark) == 1;
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Input 1", 200, 150, 240, 160);
    zelInitWindowProperty(context, ZEL_PROPERTY_BORDERLESS, 0, 0);
    zelCreateWindowEx(context, "Input 2", 520, 150, 240, 160);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelMouseClickCallback(context, onClick);
    zelMouseDragCallback(context, onDrag);
    zelKeyboardCallback(context, onKey);
    zelSystemKeyboardCallback(context, onSystemKey);
    if (marked) {
        zelFocusCallback(context, onFocus);
        zelEntryCallback(context, onEntry);
    }
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
