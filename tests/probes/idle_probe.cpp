// An animation driven by the idle handler alone: each idle call moves a
// white column one pixel to the right in a black 120 by 8 window and asks
// for a redisplay. Prints "idle N at T" for each call (T: zelGetTime) and
// "timer at T" for a one-shot timer of 100 ms.
#include <GL/gl.h>

#include <cstdio>

#include "zel.h"

namespace {

int idleCalls = 0;

void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

void onDisplay(ZelContext context, int32_t window) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(idleCalls, 0, 1, 8);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    zelSwapWindowBuffers(context, window);
}

void onIdle(ZelContext context) {
    double now = -1;
    zelGetTime(context, &now);
    std::printf("idle %d at %.3f\n", ++idleCalls, now);
    zelPostWindowRedisplay(context, 1);
}

void onTimer(ZelContext context, int32_t) {
    double now = -1;
    zelGetTime(context, &now);
    std::printf("timer at %.3f\n", now);
}

}  // namespace

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Idle", 0, 0, 120, 8);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelIdleCallback(context, onIdle);
    zelTimerCallback(context, 100, 1, 0, onTimer);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
