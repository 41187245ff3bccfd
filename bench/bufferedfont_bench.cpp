// bufferedfont's way of drawing text, headless (a real OpenGL context on
// Mesa, offscreen), through the library's own loop: each timed call posts a
// redisplay and runs zelMainLoop until the display handler breaks it.
//
// bufferedfont's frame (the pre-rendered block copied with glDrawPixels,
// three lines drawn with zelDrawFont) against the same frame with the
// block's text drawn by zelDrawFont too; and, to see the two alone, frames
// of fifty block copies against fifty zelDrawFont calls.
//
// The program runs itself twice: with LP_NUM_THREADS=0, where llvmpipe draws
// on the calling thread and the figure is CPU time, and with llvmpipe's
// threads, where it is wall time. Each round times every contestant once, in
// turn; figures are medians over the rounds, and each row carries the spread
// of its per-round ratios.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench.h"
#include "pixel_reshape.h"
#include "zel.h"

using namespace zelbench;

namespace {

const char *kSample = "AbcJji!@#$%^*;[1]{1}|";
constexpr int kRounds = 15;
constexpr int kFrames = 50;  // frames a batch
constexpr int kCopies = 50;  // draws a frame of copies

ZelFont timesFont = 0, arialFont = 0, courierFont = 0;
ZelFontBuffer fontBuffer = {nullptr, 0, 0, 0};
bool blockAsText = false;  // draw the block's text with zelDrawFont instead
bool copiesOnly = false;   // a frame of kCopies blocks (or texts) alone

void drawBlock(ZelContext context) {
    if (blockAsText)
        zelDrawFont(context, timesFont, kSample, 1);
    else
        glDrawPixels(fontBuffer.width, fontBuffer.height, fontBuffer.format, GL_UNSIGNED_BYTE,
                     fontBuffer.pixels);
}

void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (copiesOnly) {
        for (int i = 0; i < kCopies; ++i) {
            glRasterPos2d(1.0 + (i % 2), 1.0 + 3 * i);
            drawBlock(context);
        }
    } else {
        glRasterPos2d(1.0, 1.0);
        drawBlock(context);
        glRasterPos2d(1.0, 40.0);
        zelDrawFont(context, timesFont, kSample, 1);
        glRasterPos2d(1.0, 80.0);
        zelDrawFont(context, arialFont, kSample, 1);
        glRasterPos2d(1.0, 120.0);
        zelDrawFont(context, courierFont, kSample, 1);
    }
    zelSwapWindowBuffers(context, window);
    glFinish();
    zelBreakMainLoop(context);
}

int measure(bool cpu) {
    setenv("ZEL_HEADLESS", "1", 1);
    unsetenv("ZEL_SCRIPT");
    unsetenv("ZEL_TRACE");
    ZelContext context = 0;
    zelInitContext(&context);
    int32_t window = zelCreateWindowEx(context, "Buffered Font", 100, 100, 400, 200);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshapeToPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zelFontMode(context, 20, 30);
    zelFontMode(context, 26, GL_RGB);
    glColor3f(0.0f, 1.0f, 0.0f);
    timesFont = zelLoadFont(context, "times.ttf", 1, nullptr, nullptr);
    arialFont = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
    courierFont = zelLoadFont(context, "cour.ttf", 1, nullptr, nullptr);
    zelDrawBufferedFont(context, timesFont, kSample, &fontBuffer);
    if (!window || !timesFont || !arialFont || !courierFont || !fontBuffer.pixels) {
        std::fprintf(stderr, "bufferedfont_bench: no window or no fonts\n");
        return 1;
    }
    zelMainLoop(context);  // the creation, the first reshape and a first frame

    auto frame = [context, window](int) {
        zelPostWindowRedisplay(context, window);
        zelMainLoop(context);
    };
    auto mode = [](bool copies, bool asText) {
        return [copies, asText] {
            copiesOnly = copies;
            blockAsText = asText;
        };
    };
    std::vector<DrawContestant> all = {
        {"bufferedfont frame, block copied", mode(false, false), frame, kFrames, {}},
        {"bufferedfont frame, block's text drawn", mode(false, true), frame, kFrames, {}},
        {"50 block copies", mode(true, false), frame, kFrames, {}},
        {"50 zelDrawFont", mode(true, true), frame, kFrames, {}},
    };
    // Every frame has finished its drawing already.
    timeInRounds(all, kRounds, cpu, [] {});

    compareRounds("bufferedfont frame, block copied", cpu, all[0], all[1], "ratio<1");
    compareRounds("bufferedfont: 50 block copies", cpu, all[2], all[3], "ratio<1");
    zelFreeBufferedFont(context, &fontBuffer);
    zelFreeContext(&context);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return measureOnBothClocks(argc, argv, measure);
}
