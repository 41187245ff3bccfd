// A probe program for the library's dispatch tests: it prints every handler
// call it receives, one line each, and behaves as PROBE_MODE asks.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "zel.h"

static const char *mode = "";
static int displays = 0;

static bool is(const char *name) {
    return std::strcmp(mode, name) == 0;
}

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    std::printf("create %d %d\n", window, flag);
    if (flag == 1 && is("destroy-in-create")) zelDestroyWindow(context, window);
    if (flag == 0 && !is("ignore-close") && !is("two-windows-ignore-close"))
        zelDestroyWindow(context, window);
}

static void onDisplay(ZelContext context, int32_t window) {
    std::printf("display %d\n", window);
    glClear(GL_COLOR_BUFFER_BIT);
    if (is("slow-frame") && window == 1 && ++displays == 1) {
        // A first frame that lasts until the test has destroyed the window
        // (it then makes the file "destroyed" in the working directory; 30 s
        // at most), so that the swap below meets a window that has gone
        // before the program has read of its going.
        std::printf("slow frame\n");
        std::fflush(stdout);
        for (int waited = 0; waited < 3000 && access("destroyed", F_OK) != 0; ++waited)
            usleep(10 * 1000);
    }
    zelSwapWindowBuffers(context, window);
    if (is("multi-post") && ++displays == 1) {
        for (int i = 0; i < 3; ++i) zelPostWindowRedisplay(context, window);
    }
    if (is("break") && ++displays == 2) zelBreakMainLoop(context);
}

static void onDisplayReplaced(ZelContext, int32_t window) {
    std::printf("replaced display %d\n", window);
}

static void onReshape(ZelContext, int32_t window, int32_t width, int32_t height) {
    std::printf("reshape %d %d %d\n", window, width, height);
}

static void onTimer(ZelContext context, int32_t timer) {
    std::printf("timer %d\n", timer);
    zelPostWindowRedisplay(context, 1);
}

// Two windows redrawn all the time; the answer of the redisplay request of
// each is printed when it changes (1: accepted, 0: refused).
static int posted[3] = {-1, -1, -1};
static void onTwoWindowsTimer(ZelContext context, int32_t) {
    for (int32_t window = 1; window <= 2; ++window) {
        int result = zelPostWindowRedisplay(context, window);
        if (result != posted[window]) std::printf("post %d %d\n", window, result);
        posted[window] = result;
    }
}

int main() {
    const char *chosen = std::getenv("PROBE_MODE");
    if (chosen) mode = chosen;
    ZelContext context = 0;
    zelInitContext(&context);
    if (is("early")) zelCreateCallback(context, onCreate);
    int32_t window = zelCreateWindowEx(context, "Probe", 10, 10, 120, 90);
    std::printf("window %d\n", window);
    const bool twoWindows = is("two-windows") || is("two-windows-ignore-close") || is("slow-frame");
    if (twoWindows) {
        // Line by line, so that a test can follow the run as it goes.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        std::printf("window %d\n", zelCreateWindowEx(context, "Probe 2", 200, 10, 120, 90));
    }
    if (is("reopen")) {
        // Each window goes before the next comes: none is open in between.
        for (int i = 0; i < 3; ++i) {
            zelDestroyWindow(context, window);
            window = zelCreateWindowEx(context, "Probe", 10, 10, 120, 90);
            std::printf("window %d\n", window);
        }
    }
    if (is("free-before-loop")) {
        ZelContext stale = context;
        zelFreeContext(&context);
        // Every call on the freed context is ignored.
        std::printf("after free: %d %d %d %d\n", zelFreeContext(&stale),
                    zelPostWindowRedisplay(stale, window), zelMainLoop(stale),
                    zelCreateWindowEx(stale, "x", 0, 0, 1, 1));
        return 0;
    }
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    if (is("replace")) zelDisplayCallback(context, onDisplayReplaced);
    zelReshapeCallback(context, onReshape);
    if (is("timer")) zelTimerCallback(context, 10, 7, 1, onTimer);
    if (twoWindows) zelTimerCallback(context, 10, 8, 1, onTwoWindowsTimer);
    if (is("bad-calls")) {
        ZelContext unknown = context + 1000;
        std::printf("bad: %d %d %d %d %d %d %d\n", zelPostWindowRedisplay(unknown, 1),
                    zelPostWindowRedisplay(context, 99), zelSwapWindowBuffers(context, -1),
                    zelDestroyWindow(context, 0), zelCreateCallback(unknown, onCreate),
                    zelInitContext(&context), zelFreeContext(nullptr));
        zelReshapeCallback(context, nullptr);  // a null handler removes it
    }
    std::printf("loop %d\n", zelMainLoop(context));
    zelFreeContext(&context);
    std::printf("freed %u\n", context);
    return 0;
}
