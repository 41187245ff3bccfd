// Frame cost of the images program's scene 1 through the Zel library,
// drawn as fast as the library allows: every display posts the next.
#include "cube_scene.h"
#include "zel.h"

static cube::FrameClock frameClock;
static float angle = 120.0f;

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 1) cube::initState();
    if (flag == 0) zelDestroyWindow(context, window);
}

static void onDisplay(ZelContext context, int32_t window) {
    cube::drawScene1(angle);
    angle += 1.0f;
    zelSwapWindowBuffers(context, window);
    if (frameClock.frameDone("zel"))
        zelBreakMainLoop(context);
    else
        zelPostWindowRedisplay(context, window);
}

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "cube", 100, 100, cube::kWidth, cube::kHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
