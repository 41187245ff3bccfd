// Six windows against one, headless (real OpenGL contexts on Mesa,
// offscreen), through the library's own loop: each timed call posts
// redisplays and runs zelMainLoop until the last display handler of the
// call breaks it.
//
// Six windows redrawn once each (six context switches a call) against one
// window redrawn six times, in one display call or in six turns of the loop,
// at the size of multiwindow's fifth window and at a small size, where the
// frame's pixel work shrinks and what is left is dispatch and context
// switches. Every frame ends with glFinish, so that its drawing is done
// inside the timed span whichever context it was queued in. Each size keeps
// two contexts open side by side, one with six windows and one with one, so
// that the contestants can take turns in every round.
//
// The program runs itself twice: with LP_NUM_THREADS=0, where llvmpipe draws
// on the calling thread and the figure is CPU time, and with llvmpipe's
// threads, where it is wall time. Figures are medians over the rounds; each
// row carries the spread of its per-round ratios.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench.h"
#include "pixel_reshape.h"
#include "zel.h"

using namespace zelbench;

namespace {

constexpr int kWindows = 6;
constexpr int kRounds = 15;
constexpr int kCalls = 20;  // timed calls a batch

ZelFont numberFont = 0;  // the font of the context being drawn
int framesPerDisplay = 1;
int32_t lastWindowOfCall = 0;

// multiwindow's frame: the window's own clear colour and its id.
void drawNumberFrame(ZelContext context, int32_t window) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", window);
    glClearColor(float(window) * 0.16666667f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glRasterPos2d(10.0, 10.0);
    zelDrawFont(context, numberFont, text, 1);
    zelSwapWindowBuffers(context, window);
    glFinish();
}

void onNumberDisplay(ZelContext context, int32_t window) {
    for (int i = 0; i < framesPerDisplay; ++i) drawNumberFrame(context, window);
    if (window == lastWindowOfCall) zelBreakMainLoop(context);
}

struct Windows {
    ZelContext context = 0;
    ZelFont font = 0;
};

// Opens `count` windows of width by height with one font, and runs the loop
// once so that every window has had its creation, reshape and first frame.
Windows openWindows(int count, int width, int height) {
    Windows w;
    zelInitContext(&w.context);
    zelInitWindowProperty(w.context, ZEL_PROPERTY_SIZE, width, height);
    int32_t last = 0;
    for (int i = 0; i < count; ++i) last = zelCreateWindow(w.context, "Zel");
    zelDisplayCallback(w.context, onNumberDisplay);
    zelReshapeCallback(w.context, onReshapeToPixels);
    zelFontMode(w.context, 20, 30);
    w.font = zelLoadFont(w.context, "times.ttf", 1, nullptr, nullptr);
    if (last != count || !w.font) {
        std::fprintf(stderr, "windows_bench: no windows or no font\n");
        std::exit(1);
    }
    numberFont = w.font;
    framesPerDisplay = 1;
    lastWindowOfCall = last;
    zelMainLoop(w.context);
    return w;
}

int measure(bool cpu) {
    setenv("ZEL_HEADLESS", "1", 1);
    unsetenv("ZEL_SCRIPT");
    unsetenv("ZEL_TRACE");
    struct Size {
        int width, height;
        std::string name;
        const char *goal;
    } sizes[] = {{360, 200, "360x200", "ratio<=1.2"}, {64, 64, "64x64", ""}};
    std::vector<Windows> opened;
    std::vector<DrawContestant> all;
    for (const Size &size : sizes) {
        Windows six = openWindows(kWindows, size.width, size.height);
        Windows one = openWindows(1, size.width, size.height);
        opened.push_back(six);
        opened.push_back(one);
        all.push_back({"six " + size.name + " windows once each",
                       [six] {
                           numberFont = six.font;
                           framesPerDisplay = 1;
                           lastWindowOfCall = kWindows;
                       },
                       [six](int) {
                           for (int32_t id = 1; id <= kWindows; ++id)
                               zelPostWindowRedisplay(six.context, id);
                           zelMainLoop(six.context);
                       },
                       kCalls,
                       {}});
        all.push_back({"one " + size.name + " window, six frames in one display",
                       [one] {
                           numberFont = one.font;
                           framesPerDisplay = kWindows;
                           lastWindowOfCall = 1;
                       },
                       [one](int) {
                           zelPostWindowRedisplay(one.context, 1);
                           zelMainLoop(one.context);
                       },
                       kCalls,
                       {}});
        all.push_back({"one " + size.name + " window, six turns of the loop",
                       [one] {
                           numberFont = one.font;
                           framesPerDisplay = 1;
                           lastWindowOfCall = 1;
                       },
                       [one](int) {
                           for (int i = 0; i < kWindows; ++i) {
                               zelPostWindowRedisplay(one.context, 1);
                               zelMainLoop(one.context);
                           }
                       },
                       kCalls,
                       {}});
    }
    // Every frame has finished its drawing already.
    timeInRounds(all, kRounds, cpu, [] {});

    for (const Size &size : sizes) {
        DrawContestant &six = findContestant(all, "six " + size.name + " windows once each");
        compareRounds(
            "windows: six " + size.name + " windows redrawn once each", cpu, six,
            findContestant(all, "one " + size.name + " window, six frames in one display"),
            size.goal);
        compareRounds(
            "windows: six " + size.name + " windows against six turns of the loop", cpu, six,
            findContestant(all, "one " + size.name + " window, six turns of the loop"), "");
    }
    for (Windows &w : opened) zelFreeContext(&w.context);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return measureOnBothClocks(argc, argv, measure);
}
