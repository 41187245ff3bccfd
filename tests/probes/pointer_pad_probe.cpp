// A probe for the cursor and gamepad tests: one window "Pointer" with its
// client area at (200, 150), 320 by 240. It prints every move, delta and
// gamepad handler call (with the pad's state after it), one line each, and
// its keys drive the cursor calls: 'n' the next cursor shape, 'w' a warp
// to (30, 40), 'c' capture on, 'u' capture off; each key prints the call's
// result. It ends when the window is closed.
#include <GL/gl.h>

#include <cstdio>

#include "zel.h"

static const int32_t shapes[] = {ZEL_CURSOR_ARROW,       ZEL_CURSOR_TEXT,        ZEL_CURSOR_WAIT,
                                 ZEL_CURSOR_CROSSHAIR,   ZEL_CURSOR_WAIT_ARROW,  ZEL_CURSOR_RESIZE_NWSE,
                                 ZEL_CURSOR_RESIZE_NESW, ZEL_CURSOR_RESIZE_EW,   ZEL_CURSOR_RESIZE_NS,
                                 ZEL_CURSOR_MOVE,        ZEL_CURSOR_NOT_ALLOWED, ZEL_CURSOR_HAND,
                                 ZEL_CURSOR_HIDDEN};
static int shapeIndex = 0;

static void say(const char *format, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    std::printf(format, a, b, c, d, e);
    std::fflush(stdout);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

static void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onMove(ZelContext, int32_t window, int32_t x, int32_t y) { say("move %d %d %d\n", window, x, y); }

static void onDelta(ZelContext, int32_t window, int32_t dx, int32_t dy) {
    say("delta %d %d %d\n", window, dx, dy);
}

static void onKey(ZelContext context, int32_t window, int32_t key, int32_t state) {
    if (state != ZEL_KEY_PRESSED) return;
    if (key == 'n') {
        shapeIndex = (shapeIndex + 1) % int(sizeof shapes / sizeof shapes[0]);
        say("shape %d %d\n", shapes[shapeIndex], zelSetCursor(context, window, shapes[shapeIndex]));
    }
    if (key == 'w') say("warp %d\n", zelWarpPointer(context, window, 30, 40));
    if (key == 'c') say("capture %d\n", zelCapturePointer(context, window, 1));
    if (key == 'u') say("release %d\n", zelCapturePointer(context, window, 0));
}

static void onGamepad(ZelContext context, int32_t pad, int32_t event, int32_t control, int32_t value) {
    say("gamepad %d %d %d %d\n", pad, event, control, value);
    ZelGamepadState state;
    int32_t known = zelGetGamepadState(context, pad, &state);
    std::printf("state %d %d %u %d %d %d %d %d %d \"%s\"\n", known, state.connected, state.buttons,
                state.axes[0], state.axes[1], state.axes[2], state.axes[3], state.axes[4],
                state.axes[5], state.name);
    std::fflush(stdout);
}

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelInitWindowProperty(context, ZEL_PROPERTY_FIXED_SIZE, 0, 0);
    zelCreateWindowEx(context, "Pointer", 200, 150, 320, 240);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelMouseMoveCallback(context, onMove);
    zelPointerDeltaCallback(context, onDelta);
    zelKeyboardCallback(context, onKey);
    zelGamepadCallback(context, onGamepad);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
