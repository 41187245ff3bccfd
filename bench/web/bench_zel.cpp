// The library's side of the browser frame benchmark: images' turning cube
// (scene 1, the shared cube_scene.h) through the OpenGL 1.1 layer, or
// bufferedfont's frame (the block from zelDrawBufferedFont copied with
// glDrawPixels, three lines of zelDrawFont). Each display draws one batch
// (bench_web.h) and asks for the next; the last frame's picture goes to the
// runner.
#include <GL/gl.h>
#include <GL/glu.h>

#include "../cube_scene.h"
#include "bench_web.h"
#include "zel.h"

namespace {

const int kTextWidth = 400, kTextHeight = 200;
const char *const kSampleText = "AbcJji!@#$%^*;[1]{1}|";

ZelContext context = 0;
int32_t windowId = 0;
bool textScene = false;
BenchClock benchClock = {0, {0}};
float angle = 120.0f;
ZelFont fonts[3] = {0, 0, 0};
ZelFontBuffer block = {0, 0, 0, 0};
int32_t fontScratch = 0;

void drawCubeFrame() {
    cube::drawScene1(angle);
    angle += 1.0f;
    zelSwapWindowBuffers(context, windowId);
}

// bufferedfont's drawScene.
void drawTextFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, kTextWidth, 0.0, kTextHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2d(1.0, 1.0);
    glDrawPixels(block.width, block.height, block.format, GL_UNSIGNED_BYTE, block.pixels);
    for (int i = 0; i < 3; ++i) {
        glRasterPos2d(1.0, 40.0 * (i + 1));
        zelDrawFont(context, fonts[i], kSampleText, 1);
    }
    zelSwapWindowBuffers(context, windowId);
}

void fence() {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

void onCreate(ZelContext, int32_t window, int32_t flag) {
    if (flag == 1 && !textScene) cube::initState();
    if (flag == 1 && textScene) {
        glClearColor(0, 0, 0, 1);
        glViewport(0, 0, kTextWidth, kTextHeight);
    }
    if (flag == 0) zelDestroyWindow(context, window);
}

void onDisplay(ZelContext, int32_t) {
    if (!bench_batch(&benchClock, textScene ? drawTextFrame : drawCubeFrame, fence)) {
        zelPostWindowRedisplay(context, windowId);
        return;
    }
    bench_report("zel", benchClock.ms, kTimedBatches);
    // The picture: the cube at a fixed angle, the text as always.
    angle = 150.0f;
    int width = textScene ? kTextWidth : cube::kWidth,
        height = textScene ? kTextHeight : cube::kHeight;
    textScene ? drawTextFrame() : drawCubeFrame();
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    bench_publish(rgba.data(), width, height);
    zelBreakMainLoop(context);
}

}  // namespace

int main() {
    textScene = bench_scene_is_text();
    zelInitContext(&context);
    windowId = textScene
                   ? zelCreateWindowEx(context, "Buffered Font", 100, 100, kTextWidth, kTextHeight)
                   : zelCreateWindowEx(context, "cube", 100, 100, cube::kWidth, cube::kHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    if (textScene) {
        // bufferedfont's font modes and colour.
        glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        zelFontMode(context, ZEL_FONT_MONOCHROME, 0);
        zelFontMode(context, ZEL_FONT_UNHINTED, 0);
        zelFontMode(context, ZEL_FONT_PIXEL_SIZE, 30);
        zelFontMode(context, ZEL_FONT_KERNING, 1);
        zelFontMode(context, ZEL_FONT_FORMAT, GL_RGB);
        zelFontMode(context, ZEL_FONT_BOLD, 0);
        zelFontMode(context, ZEL_FONT_BLEND, 1);
        glColor3f(0.0f, 1.0f, 0.0f);
        const char *names[3] = {"times.ttf", "arial.ttf", "cour.ttf"};
        for (int i = 0; i < 3; ++i)
            fonts[i] = zelLoadFont(context, names[i], 1, &fontScratch, &fontScratch);
        zelDrawBufferedFont(context, fonts[0], kSampleText, &block);
    }
    zelMainLoop(context);
    if (textScene) zelFreeBufferedFont(context, &block);
    zelFreeContext(&context);
    return 0;
}
