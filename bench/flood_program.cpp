// The event-flood benchmark's program: one window whose pointer-move handler
// counts each move and asks for a redisplay, and whose display handler
// counts the frames. At the end it prints what it saw and how long the
// library took:
//   moves N frames F last X Y init_ms A dispatch_ms B
// init_ms is zelInitContext (the library reads and checks the whole script
// there), dispatch_ms the time from the first move handler call to the last.
#include <GL/gl.h>

#include <cstdio>
#include <ctime>

#include "zel.h"

static int32_t moves = 0;
static int32_t frames = 0;
static int32_t lastX = -1, lastY = -1;
static double firstMoveMs = 0, lastMoveMs = 0;

static double nowMs(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 0) zelDestroyWindow(context, window);
}

static void onDisplay(ZelContext context, int32_t window)
{
    frames++;
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    glViewport(0, 0, width, height);
}

static void onMouseMove(ZelContext context, int32_t window, int32_t x, int32_t y)
{
    double now = nowMs();
    if (moves == 0) firstMoveMs = now;
    lastMoveMs = now;
    moves++;
    lastX = x;
    lastY = y;
    zelPostWindowRedisplay(context, window);
}

int main(void)
{
    double start = nowMs();
    ZelContext context = 0;
    zelInitContext(&context);
    double initMs = nowMs() - start;
    zelCreateWindowEx(context, "Flood", 0, 0, 250, 300);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelMouseMoveCallback(context, onMouseMove);

    zelMainLoop(context);

    zelFreeContext(&context);
    printf("moves %d frames %d last %d %d init_ms %.3f dispatch_ms %.3f\n", moves, frames, lastX,
           lastY, initMs, lastMoveMs - firstMoveMs);
    return 0;
}
