// Text drawing against its peers, in one headless window.
//
// One 30-character line at 18 pixels:
//   ZelDrawFont/*     the library's zelDrawFont, in three pixel formats
//   SdlTtfBlended     what a user writes by hand: SDL2_ttf's blended render
//                     of the line at every call, then glDrawPixels
//   DrawPixelsFloor   the floor: glDrawPixels of the line rendered once
// and a keymouse frame (clear, five status lines, swap) against the same
// frame without its text. The line benchmarks finish the OpenGL work every
// 64 draws (and at the end), so each figure holds the whole cost of the
// drawing, not only its submission, without one glFinish a line; every
// keymouse frame ends with its swap and glFinish, as a presented frame does.
#include <GL/gl.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "zel.h"

namespace {

const char kLine[] = "The quick brown fox jumps over";  // 30 characters
const char kFontPath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const int kPixelSize = 18;

ZelContext context = 0;
ZelFont font = 0;
TTF_Font *ttfFont = nullptr;

void setUp() {
    setenv("ZEL_HEADLESS", "1", 1);
    zelInitContext(&context);
    if (!zelCreateWindowEx(context, "bench", 0, 0, 400, 200)) {
        std::fprintf(stderr, "no window\n");
        std::exit(1);
    }
    glViewport(0, 0, 400, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 200, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    zelFontMode(context, 20, kPixelSize);
    zelFontMode(context, 23, 1);
    font = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
    TTF_Init();
    ttfFont = TTF_OpenFont(kFontPath, kPixelSize);
    if (!font || !ttfFont) {
        std::fprintf(stderr, "no font\n");
        std::exit(1);
    }
}

// The state a user sets for blended text drawn with glDrawPixels.
void handWrittenState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void drawSurface(const SDL_Surface *surface) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    glRasterPos2i(10, 100);
    glDrawPixels(surface->w, surface->h, GL_BGRA, GL_UNSIGNED_BYTE, surface->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void finishEvery64(benchmark::State &state) {
    static uint64_t count = 0;
    if (++count % 64 == 0) glFinish();
    (void)state;
}

void ZelDrawFont(benchmark::State &state, GLenum format) {
    zelFontMode(context, 26, int32_t(format));
    glColor3f(1, 1, 1);
    for (auto _ : state) {
        glRasterPos2i(10, 100);
        zelDrawFont(context, font, kLine, 1);
        finishEvery64(state);
    }
    glFinish();
}
BENCHMARK_CAPTURE(ZelDrawFont, RGBA, GLenum(GL_RGBA));
BENCHMARK_CAPTURE(ZelDrawFont, RGB, GLenum(GL_RGB));
BENCHMARK_CAPTURE(ZelDrawFont, LUMINANCE, GLenum(GL_LUMINANCE));

void SdlTtfBlended(benchmark::State &state) {
    handWrittenState();
    SDL_Color white = {255, 255, 255, 255};
    for (auto _ : state) {
        SDL_Surface *surface = TTF_RenderText_Blended(ttfFont, kLine, white);
        drawSurface(surface);
        SDL_FreeSurface(surface);
        finishEvery64(state);
    }
    glFinish();
    glDisable(GL_BLEND);
}
BENCHMARK(SdlTtfBlended);

void DrawPixelsFloor(benchmark::State &state) {
    handWrittenState();
    SDL_Color white = {255, 255, 255, 255};
    SDL_Surface *surface = TTF_RenderText_Blended(ttfFont, kLine, white);
    for (auto _ : state) {
        drawSurface(surface);
        finishEvery64(state);
    }
    glFinish();
    SDL_FreeSurface(surface);
    glDisable(GL_BLEND);
}
BENCHMARK(DrawPixelsFloor);

// keymouse's frame: its five lines, as its display handler draws them.
// `moving`: the pointer moves every frame, so its line is new each time.
void KeymouseFrame(benchmark::State &state, bool text, bool moving) {
    char line[1000];
    int frame = 0;
    zelFpsInit(context);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 400, 0, 200, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPushMatrix();
        glColor3f(1, 1, 1);
        int x = moving ? 100 + frame % 100 : 100, y = 50;
        frame++;
        if (text) {
            glRasterPos2d(x, 200 - y);
            std::snprintf(line, sizeof line, "%dx%d", x, y);
            zelFontMode(context, 26, GL_RGB);
            zelDrawFont(context, font, line, 1);
            glRasterPos2d(3.0, 1.0);
            std::snprintf(line, sizeof line, "mouse: down:%dx%d up:%dx%d", 10, 20, 30, 40);
            zelFontMode(context, 26, GL_LUMINANCE);
            zelDrawFont(context, font, line, 1);
            glRasterPos2d(3.0, 20.0);
            std::snprintf(line, sizeof line, "key: %c state:%d", 'a', 1);
            zelDrawFont(context, font, line, 1);
            glRasterPos2d(3.0, 40.0);
            std::snprintf(line, sizeof line, "system key: %s state:%d", "LShift", 0);
            zelDrawFont(context, font, line, 1);
        }
        zelFpsDraw(context, 0);
        std::snprintf(line, sizeof line, "fps:%d", zelFpsGet(context));
        if (text) {
            glRasterPos2d(400 * 0.8, 20.0);
            zelDrawFont(context, font, line, 1);
        }
        glPopMatrix();
        zelSwapWindowBuffers(context, 1);
        glFinish();
    }
}
BENCHMARK_CAPTURE(KeymouseFrame, WithoutText, false, false);
BENCHMARK_CAPTURE(KeymouseFrame, WithText, true, false);
BENCHMARK_CAPTURE(KeymouseFrame, WithTextPointerMoving, true, true);

}  // namespace

int main(int argc, char **argv) {
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TTF_CloseFont(ttfFont);
    TTF_Quit();
    zelFreeContext(&context);
    return 0;
}
