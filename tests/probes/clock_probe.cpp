// A probe for the clock and idle tests: one window whose display handler
// prints "display N idle M time T" (frames drawn, idle calls so far, the
// library's clock in milliseconds). Its idle handler counts its calls and
// asks for a redisplay each time; after `limit` calls (the first argument,
// 5 without one) it removes itself. The key t prints "time T".
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "zel.h"

static int frames = 0;
static int idleCalls = 0;
static int idleLimit = 5;

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) {
        std::printf("closed idle %d\n", idleCalls);
        zelDestroyWindow(context, window);
    }
}

static void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
    double now = -1;
    zelGetTime(context, &now);
    std::printf("display %d idle %d time %.0f\n", ++frames, idleCalls, now);
}

static void onIdle(ZelContext context) {
    if (++idleCalls >= idleLimit) zelIdleCallback(context, nullptr);
    zelPostWindowRedisplay(context, 1);
}

static void onKey(ZelContext context, int32_t, int32_t key, int32_t state) {
    double now = -1;
    if (key == 't' && state == ZEL_KEY_PRESSED && zelGetTime(context, &now))
        std::printf("time %.0f\n", now);
}

int main(int argc, char **argv) {
    if (argc > 1) idleLimit = std::atoi(argv[1]);
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Clock", 100, 100, 64, 64);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelKeyboardCallback(context, onKey);
    zelIdleCallback(context, onIdle);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
