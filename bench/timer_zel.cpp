// A window with a 60 Hz timer that draws nothing: the loop's cost of a tick.
// The first frame is drawn once; each tick counts itself. On close it prints
// the ticks it saw.
#include <GL/gl.h>

#include <cstdio>

#include "zel.h"

namespace {
long ticks = 0;

void onTick(ZelContext, int32_t) {
    ++ticks;
}
void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}
void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}
}  // namespace

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Timer Bench", 100, 100, 250, 300);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelTimerCallback(context, 16, 1, 1, onTick);
    zelMainLoop(context);
    zelFreeContext(&context);
    std::printf("ticks %ld\n", ticks);
    return 0;
}
