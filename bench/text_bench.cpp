// Text drawing against its peers, in one headless window.
//
// One 30-character line at 18 pixels, drawn by zelDrawFont in each pixel
// format (and as luminance in green), against two peers:
//   the floor       one plain glDrawPixels of the same finished block (the
//                   line's block from zelDrawBufferedFont in the same format
//                   and colour, cut to its ink as zelDrawFont's block is)
//   the hand path   what a user writes by hand: SDL2_ttf's blended render of
//                   the line at every call, then glDrawPixels of the surface
// and a keymouse frame (clear, five status lines, swap) against the same
// frame without its text.
//
// The program runs itself twice: with LP_NUM_THREADS=0, where llvmpipe draws
// on the calling thread and the figure is the CPU time of a call, and with
// llvmpipe's threads, where it is the wall time. Each round times every
// contestant once, in turn, over a batch of draws ended by one glFinish (a
// finish every few draws would mostly measure the hand-off between
// llvmpipe's threads); the figures are medians over the rounds, and the log
// prints the spread of the per-round ratios.
#include <GL/gl.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"

#include "zel.h"

using namespace zelbench;

namespace {

const char kLine[] = "The quick brown fox jumps over";  // 30 characters
const char kFontPath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const int kPixelSize = 18;
const int kRounds = 9;
const int kDraws = 400;   // line draws a batch, one glFinish at its end
const int kFrames = 60;   // keymouse frames a batch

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

int componentsOf(GLenum format) {
    return format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
}

// The line's finished block in `format` and `colour`, cut to its ink.
struct Block {
    int width = 0, height = 0;
    GLenum format = GL_RGBA;
    std::vector<unsigned char> pixels;
};

Block finishedBlock(GLenum format, const float colour[4]) {
    glColor4fv(colour);
    zelFontMode(context, 26, int32_t(format));
    ZelFontBuffer buffer = {};
    zelDrawBufferedFont(context, font, kLine, &buffer);
    int n = componentsOf(format);
    int minX = buffer.width, maxX = -1, minY = buffer.height, maxY = -1;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            for (int c = 0; c < n; ++c)
                if (buffer.pixels[(size_t(y) * buffer.width + x) * n + c]) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
    Block block;
    block.format = format;
    if (maxX >= 0) {
        block.width = maxX - minX + 1;
        block.height = maxY - minY + 1;
        for (int y = minY; y <= maxY; ++y)
            block.pixels.insert(block.pixels.end(),
                                buffer.pixels + (size_t(y) * buffer.width + minX) * n,
                                buffer.pixels + (size_t(y) * buffer.width + maxX + 1) * n);
    }
    zelFreeBufferedFont(context, &buffer);
    return block;
}

// One plain glDrawPixels of a block, blended as the library blends it.
void drawBlock(const Block &block) {
    glRasterPos2i(10, 100);
    glDrawPixels(block.width, block.height, block.format, GL_UNSIGNED_BYTE, block.pixels.data());
}

void blockState(GLenum format) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, componentsOf(format) % 2 == 0 ? GL_ONE_MINUS_SRC_ALPHA
                                                      : GL_ONE_MINUS_SRC_COLOR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void plainState() {
    glDisable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
}

// keymouse's frame: its five lines, as its display handler draws them.
void keymouseFrame(bool text, bool moving, int frame) {
    char line[1000];
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 200, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glColor3f(1, 1, 1);
    int x = moving ? 100 + frame % 100 : 100, y = 50;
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
}

int measure(bool cpu) {
    setUp();
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1};
    struct Variant {
        const char *name;
        GLenum format;
        const float *colour;
        GLenum drawn;  // the format of the block the library draws
    } variants[] = {{"RGBA", GL_RGBA, white, GL_RGBA},
                    {"RGB", GL_RGB, white, GL_RGB},
                    {"LUMINANCE", GL_LUMINANCE, white, GL_LUMINANCE},
                    {"LUMINANCE in green", GL_LUMINANCE, green, GL_RGBA}};
    std::vector<DrawContestant> all;
    std::vector<Block> blocks;
    for (const Variant &v : variants) blocks.push_back(finishedBlock(v.drawn, v.colour));
    for (size_t i = 0; i < std::size(variants); ++i) {
        const Variant &v = variants[i];
        all.push_back({std::string("zelDrawFont ") + v.name,
                       [v] {
                           zelFontMode(context, 26, int32_t(v.format));
                           glColor4fv(v.colour);
                       },
                       [](int) {
                           glRasterPos2i(10, 100);
                           zelDrawFont(context, font, kLine, 1);
                       },
                       kDraws, {}});
        const Block *block = &blocks[i];
        all.push_back({std::string("glDrawPixels of the block ") + v.name,
                       [block] { blockState(block->format); },
                       [block](int) { drawBlock(*block); }, kDraws, {}});
    }
    // Luminance drawn green through the pixel-transfer scales: the way
    // coloured luminance text was drawn before it was kept pre-tinted.
    Block luminance = finishedBlock(GL_LUMINANCE, white);
    all.push_back({"glDrawPixels of the luminance block, green by the transfer scales",
                   [] {
                       blockState(GL_LUMINANCE);
                       glPixelTransferf(GL_RED_SCALE, 0.0f);
                       glPixelTransferf(GL_BLUE_SCALE, 0.0f);
                   },
                   [&luminance](int) { drawBlock(luminance); }, kDraws, {}});
    all.push_back({"SDL2_ttf blended render + glDrawPixels",
                   [] {
                       glEnable(GL_BLEND);
                       glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                       glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                   },
                   [](int) {
                       SDL_Color colour = {255, 255, 255, 255};
                       SDL_Surface *surface = TTF_RenderText_Blended(ttfFont, kLine, colour);
                       glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
                       glRasterPos2i(10, 100);
                       glDrawPixels(surface->w, surface->h, GL_BGRA, GL_UNSIGNED_BYTE,
                                    surface->pixels);
                       glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                       SDL_FreeSurface(surface);
                   },
                   kDraws, {}});
    zelFpsInit(context);
    all.push_back({"keymouse frame without text", [] {},
                   [](int frame) { keymouseFrame(false, false, frame); }, kFrames, {}});
    all.push_back({"keymouse frame", [] {}, [](int frame) { keymouseFrame(true, false, frame); },
                   kFrames, {}});
    all.push_back({"keymouse frame, pointer moving", [] {},
                   [](int frame) { keymouseFrame(true, true, frame); }, kFrames, {}});

    timeInRounds(all, kRounds, cpu, glFinish, plainState);
    auto find = [&](const std::string &name) -> DrawContestant & {
        return findContestant(all, name);
    };
    auto compare = [cpu](const std::string &name, const DrawContestant &figure,
                         const DrawContestant &peer, const std::string &goal) {
        compareRounds(name, cpu, figure, peer, goal);
    };
    DrawContestant &hand = find("SDL2_ttf blended render + glDrawPixels");
    for (const Variant &v : variants) {
        DrawContestant &zel = find(std::string("zelDrawFont ") + v.name);
        compare(std::string("text: a 30-character line, zelDrawFont ") + v.name, zel,
                find(std::string("glDrawPixels of the block ") + v.name), cpu ? "ratio<=1.1" : "");
        compare(std::string("text: a 30-character line, zelDrawFont ") + v.name +
                    " against the hand-written path",
                zel, hand, "ratio<1");
    }
    compare("text: a green luminance block, pre-tinted RGBA against the transfer scales",
            find("glDrawPixels of the block LUMINANCE in green"),
            find("glDrawPixels of the luminance block, green by the transfer scales"), "");
    compare("keymouse frame with its five lines", find("keymouse frame"),
            find("keymouse frame without text"), "ratio<1.2");
    compare("keymouse frame with its five lines, pointer moving",
            find("keymouse frame, pointer moving"), find("keymouse frame without text"),
            "ratio<1.2");

    TTF_CloseFont(ttfFont);
    TTF_Quit();
    zelFreeContext(&context);
    return 0;
}

}  // namespace

int main(int argc, char **argv) { return measureOnBothClocks(argc, argv, measure); }
