// One window and no timer, so that nothing but the window system wakes its
// loop: a printable key destroys the window from the keyboard handler, the
// window manager's close from the creation handler. Either way the loop
// returns with the last window; the probe then prints "loop R" and
// "freed C" (the context handle after zelFreeContext, 0).
#include <GL/gl.h>

#include <cstdio>

#include "zel.h"

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

static void onDisplay(ZelContext context, int32_t window) {
    glClearColor(0.0f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onKeyboard(ZelContext context, int32_t window, int32_t, int32_t state) {
    if (state == ZEL_KEY_PRESSED) zelDestroyWindow(context, window);
}

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "One Window", 40, 40, 160, 120);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelKeyboardCallback(context, onKeyboard);
    std::printf("loop %d\n", zelMainLoop(context));
    zelFreeContext(&context);
    std::printf("freed %u\n", context);
    return 0;
}
