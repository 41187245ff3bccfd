// Benchmarks of the bufferedfont and multiwindow ways of drawing, headless
// (real OpenGL contexts on Mesa, offscreen), through the library's own loop:
// each measured round posts redisplays and runs zelMainLoop until the
// round's last display handler breaks it.
//
// - Text: a bufferedfont frame (the pre-rendered block copied with
//   glDrawPixels, three lines drawn with zelDrawFont) against the same frame
//   with the block's text drawn by zelDrawFont too.
// - Windows: six windows redrawn once each (six context switches a round)
//   against one window redrawn six times, in one display call or in six
//   turns of the loop. Every frame ends with glFinish, so that its drawing is
//   done inside the measured time whichever context it was queued in.
//   Goal: six windows within 1.5 times one window's six frames.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "zel.h"

namespace {

const char *kSample = "AbcJji!@#$%^*;[1]{1}|";

// ---- text ------------------------------------------------------------------

ZelFont timesFont = 0, arialFont = 0, courierFont = 0;
ZelFontBuffer fontBuffer = {nullptr, 0, 0, 0};
bool blockAsText = false;  // draw the block's text with zelDrawFont instead

void onTextDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glRasterPos2d(1.0, 1.0);
    if (blockAsText)
        zelDrawFont(context, timesFont, kSample, 1);
    else
        glDrawPixels(fontBuffer.width, fontBuffer.height, fontBuffer.format, GL_UNSIGNED_BYTE,
                     fontBuffer.pixels);
    glRasterPos2d(1.0, 40.0);
    zelDrawFont(context, timesFont, kSample, 1);
    glRasterPos2d(1.0, 80.0);
    zelDrawFont(context, arialFont, kSample, 1);
    glRasterPos2d(1.0, 120.0);
    zelDrawFont(context, courierFont, kSample, 1);
    zelSwapWindowBuffers(context, window);
    glFinish();
    zelBreakMainLoop(context);
}

void onReshapeToPixels(ZelContext, int32_t, int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void textFrame(benchmark::State &state, bool asText) {
    ZelContext context = 0;
    zelInitContext(&context);
    int32_t window = zelCreateWindowEx(context, "Buffered Font", 100, 100, 400, 200);
    zelDisplayCallback(context, onTextDisplay);
    zelReshapeCallback(context, onReshapeToPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zelFontMode(context, 20, 30);
    zelFontMode(context, 26, GL_RGB);
    glColor3f(0.0f, 1.0f, 0.0f);
    timesFont = zelLoadFont(context, "times.ttf", 1, nullptr, nullptr);
    arialFont = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
    courierFont = zelLoadFont(context, "cour.ttf", 1, nullptr, nullptr);
    zelDrawBufferedFont(context, timesFont, kSample, &fontBuffer);
    if (!window || !timesFont || !arialFont || !courierFont || !fontBuffer.pixels)
        state.SkipWithError("no window or no fonts");
    blockAsText = asText;
    zelMainLoop(context);  // the creation, the first reshape and a first frame
    for (auto _ : state) {
        zelPostWindowRedisplay(context, window);
        zelMainLoop(context);
    }
    zelFreeBufferedFont(context, &fontBuffer);
    zelFreeContext(&context);
}

void BM_BufferedFontFrame(benchmark::State &state) {
    textFrame(state, false);
}
void BM_BlockTextDrawnEveryFrame(benchmark::State &state) {
    textFrame(state, true);
}

// ---- windows ---------------------------------------------------------------

constexpr int kWindows = 6;
ZelFont numberFont = 0;
int framesPerDisplay = 1;  // frames a display call draws
int32_t lastWindowOfRound = 0;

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
    if (window == lastWindowOfRound) zelBreakMainLoop(context);
}

// Opens `windows` windows of the benchmark's size (its two arguments) with
// one font; runs the loop once so that every window has had its creation,
// reshape and first frame.
ZelContext openWindows(int windows, benchmark::State &state) {
    ZelContext context = 0;
    zelInitContext(&context);
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, int32_t(state.range(0)),
                          int32_t(state.range(1)));
    int32_t last = 0;
    for (int i = 0; i < windows; ++i) last = zelCreateWindow(context, "Zel");
    zelDisplayCallback(context, onNumberDisplay);
    zelReshapeCallback(context, onReshapeToPixels);
    zelFontMode(context, 20, 30);
    numberFont = zelLoadFont(context, "times.ttf", 1, nullptr, nullptr);
    if (last != windows || !numberFont) state.SkipWithError("no windows or no font");
    lastWindowOfRound = last;
    framesPerDisplay = 1;
    zelMainLoop(context);
    return context;
}

void BM_SixWindowsOnceEach(benchmark::State &state) {
    ZelContext context = openWindows(kWindows, state);
    for (auto _ : state) {
        for (int32_t id = 1; id <= kWindows; ++id) zelPostWindowRedisplay(context, id);
        zelMainLoop(context);
    }
    zelFreeContext(&context);
}

void BM_OneWindowSixTimesInOneDisplay(benchmark::State &state) {
    ZelContext context = openWindows(1, state);
    framesPerDisplay = kWindows;
    for (auto _ : state) {
        zelPostWindowRedisplay(context, 1);
        zelMainLoop(context);
    }
    zelFreeContext(&context);
}

void BM_OneWindowSixTimesInSixLoopTurns(benchmark::State &state) {
    ZelContext context = openWindows(1, state);
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i) {
            zelPostWindowRedisplay(context, 1);
            zelMainLoop(context);
        }
    }
    zelFreeContext(&context);
}

}  // namespace

BENCHMARK(BM_BufferedFontFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockTextDrawnEveryFrame)->Unit(benchmark::kMicrosecond);
// The window size of multiwindow's fifth window, and a small one: at the
// small size the frame's pixel work shrinks and what is left is the cost of
// dispatch and context switches.
#define ZEL_WINDOW_SIZES ->Args({360, 200})->Args({64, 64})->ArgNames({"w", "h"})
BENCHMARK(BM_SixWindowsOnceEach)->Unit(benchmark::kMicrosecond) ZEL_WINDOW_SIZES;
BENCHMARK(BM_OneWindowSixTimesInOneDisplay)->Unit(benchmark::kMicrosecond) ZEL_WINDOW_SIZES;
BENCHMARK(BM_OneWindowSixTimesInSixLoopTurns)->Unit(benchmark::kMicrosecond) ZEL_WINDOW_SIZES;

int main(int argc, char **argv) {
    // Real OpenGL contexts without a display; no script, no trace. Mesa's
    // llvmpipe rasterises on the calling thread (unless LP_NUM_THREADS is
    // set), so the figures do not swing with how busy the other cores are.
    setenv("ZEL_HEADLESS", "1", 1);
    setenv("LP_NUM_THREADS", "0", 0);
    unsetenv("ZEL_SCRIPT");
    unsetenv("ZEL_TRACE");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
