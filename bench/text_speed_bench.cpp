// Text rendering speed at small, medium and large sizes, in one headless
// window, against SDL2_ttf and against the glDrawPixels floor.
//
//   buffered text   zelDrawBufferedFont of 300 distinct 45-character lines
//                   (RGBA, then zelFreeBufferedFont) against SDL2_ttf's
//                   TTF_RenderUTF8_Blended of the same lines into a surface
//                   (then SDL_FreeSurface), at 12, 48 and 200 pixels
//   a new size      the first line at a size never drawn before (200 px and
//                   one more each draw, the same sizes for both), the
//                   glyphs rasterised with it; SDL2_ttf's TTF_SetFontSize
//                   empties its glyph cache the same way
//   zelDrawFont     a line drawn again at 16, 48 and 200 pixels against one
//                   plain glDrawPixels of its finished block, both wholly
//                   inside the window
//
// The program runs itself twice (LP_NUM_THREADS=0 for CPU time, llvmpipe's
// threads for wall time); each round times every contestant once, in turn,
// after one warm-up round; figures are medians over the rounds and each row
// carries the spread of its per-round ratios.
#include <GL/gl.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "pixel_reshape.h"
#include "zel.h"

using namespace zelbench;

namespace {

const char kFontPath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kDrawnLine[] = "The quick brown fox jumps over";
const int kRounds = 9;
const int kWindowWidth = 3200, kWindowHeight = 400;
const int kLineCount = 300;
const int kLineLength = 45;

ZelContext context = 0;
ZelFont font = 0;
const float colour[4] = {1.0f, 0.8f, 0.2f, 1.0f};
std::vector<std::string> lines;

// 300 distinct lines of 45 characters: a number, then running prose.
void makeLines() {
    const std::string prose =
        "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor "
        "jugs! How vexingly quick daft zebras jump; Sphinx of black quartz, judge my vow. ";
    for (int i = 0; i < kLineCount; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d ", i);
        std::string line = number;
        size_t at = size_t(i * 7) % prose.size();
        while (line.size() < size_t(kLineLength)) {
            line.push_back(prose[at]);
            at = (at + 1) % prose.size();
        }
        lines.push_back(line);
    }
}

TTF_Font *openTtf(int size) {
    TTF_Font *opened = TTF_OpenFont(kFontPath, size);
    if (!opened) {
        std::fprintf(stderr, "text_speed_bench: SDL2_ttf cannot open %s\n", kFontPath);
        std::exit(1);
    }
    return opened;
}

// The line's block from zelDrawBufferedFont, cut to its ink as zelDrawFont
// cuts its own (RGBA, the current colour).
struct Block {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

Block finishedBlock(const char *text) {
    ZelFontBuffer buffer = {};
    zelDrawBufferedFont(context, font, text, &buffer);
    int minX = buffer.width, maxX = -1, minY = buffer.height, maxY = -1;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (buffer.pixels[(size_t(y) * buffer.width + x) * 4 + c]) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
    Block block;
    if (maxX >= 0) {
        block.width = maxX - minX + 1;
        block.height = maxY - minY + 1;
        for (int y = minY; y <= maxY; ++y)
            block.pixels.insert(block.pixels.end(),
                                buffer.pixels + (size_t(y) * buffer.width + minX) * 4,
                                buffer.pixels + (size_t(y) * buffer.width + maxX + 1) * 4);
    }
    zelFreeBufferedFont(context, &buffer);
    return block;
}

int measure(bool cpu) {
    setenv("ZEL_HEADLESS", "1", 1);
    unsetenv("ZEL_SCRIPT");
    unsetenv("ZEL_TRACE");
    zelInitContext(&context);
    // Wide and tall enough to hold the 200-pixel line whole wherever its
    // block is placed, so that the driver writes all of each block.
    if (!zelCreateWindowEx(context, "bench", 0, 0, kWindowWidth, kWindowHeight)) {
        std::fprintf(stderr, "text_speed_bench: no window\n");
        return 1;
    }
    onReshapeToPixels(context, 0, kWindowWidth, kWindowHeight);
    font = zelLoadFont(context, kFontPath, 1, nullptr, nullptr);
    TTF_Init();
    if (!font) {
        std::fprintf(stderr, "text_speed_bench: no font\n");
        return 1;
    }
    makeLines();
    const SDL_Color ttfColour = {255, 204, 51, 255};
    zelFontMode(context, 26, GL_RGBA);
    zelFontMode(context, 23, 1);
    glColor4fv(colour);

    std::vector<DrawContestant> all;
    struct Size {
        int pixels, count;
    };
    const Size sizes[] = {{12, 300}, {48, 100}, {200, 20}};
    std::vector<TTF_Font *> ttfFonts;
    for (const Size &s : sizes) {
        TTF_Font *ttf = openTtf(s.pixels);
        ttfFonts.push_back(ttf);
        int pixels = s.pixels;
        // Each batch goes on through the lines where the last one stopped.
        auto next = std::make_shared<int>(0);
        all.push_back({"zelDrawBufferedFont " + std::to_string(pixels),
                       [pixels] {
                           zelFontMode(context, 20, pixels);
                           glColor4fv(colour);
                       },
                       [next](int) {
                           ZelFontBuffer buffer = {};
                           zelDrawBufferedFont(context, font, lines[*next].c_str(), &buffer);
                           zelFreeBufferedFont(context, &buffer);
                           *next = (*next + 1) % kLineCount;
                       },
                       s.count,
                       {}});
        auto ttfNext = std::make_shared<int>(0);
        all.push_back({"TTF_RenderUTF8_Blended " + std::to_string(pixels),
                       [] {},
                       [ttf, ttfNext, ttfColour](int) {
                           SDL_Surface *surface =
                               TTF_RenderUTF8_Blended(ttf, lines[*ttfNext].c_str(), ttfColour);
                           SDL_FreeSurface(surface);
                           *ttfNext = (*ttfNext + 1) % kLineCount;
                       },
                       s.count,
                       {}});
    }
    // A size never drawn before at every draw, the same sizes on both sides.
    TTF_Font *resized = openTtf(200);
    auto zelSize = std::make_shared<int>(200), ttfSize = std::make_shared<int>(200);
    all.push_back({"zelDrawBufferedFont at a new size",
                   [] { glColor4fv(colour); },
                   [zelSize](int) {
                       zelFontMode(context, 20, (*zelSize)++);
                       ZelFontBuffer buffer = {};
                       zelDrawBufferedFont(context, font, lines[0].c_str(), &buffer);
                       zelFreeBufferedFont(context, &buffer);
                   },
                   2,
                   {}});
    all.push_back({"TTF_RenderUTF8_Blended at a new size",
                   [] {},
                   [resized, ttfSize, ttfColour](int) {
                       TTF_SetFontSize(resized, (*ttfSize)++);
                       SDL_Surface *surface =
                           TTF_RenderUTF8_Blended(resized, lines[0].c_str(), ttfColour);
                       SDL_FreeSurface(surface);
                   },
                   2,
                   {}});

    // zelDrawFont of a line drawn before against its block.
    const Size drawnSizes[] = {{16, 400}, {48, 100}, {200, 10}};
    std::vector<Block> blocks;
    blocks.reserve(std::size(drawnSizes));
    for (const Size &s : drawnSizes) {
        zelFontMode(context, 20, s.pixels);
        blocks.push_back(finishedBlock(kDrawnLine));
    }
    for (size_t i = 0; i < std::size(drawnSizes); ++i) {
        int pixels = drawnSizes[i].pixels;
        all.push_back({"zelDrawFont " + std::to_string(pixels),
                       [pixels] {
                           zelFontMode(context, 20, pixels);
                           glColor4fv(colour);
                       },
                       [](int) {
                           glRasterPos2i(10, 100);
                           zelDrawFont(context, font, kDrawnLine, 1);
                       },
                       drawnSizes[i].count,
                       {}});
        const Block *block = &blocks[i];
        all.push_back({"glDrawPixels " + std::to_string(pixels),
                       [] {
                           glEnable(GL_BLEND);
                           glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                           glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                       },
                       [block](int) {
                           glRasterPos2i(10, 100);
                           glDrawPixels(block->width, block->height, GL_RGBA, GL_UNSIGNED_BYTE,
                                        block->pixels.data());
                       },
                       drawnSizes[i].count,
                       {}});
    }

    timeInRounds(all, kRounds, cpu, glFinish, [] {
        glDisable(GL_BLEND);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    });

    auto find = [&](const std::string &name) -> DrawContestant & {
        return findContestant(all, name);
    };
    for (const Size &s : sizes) {
        std::string px = std::to_string(s.pixels);
        compareRounds("text speed: a 45-character buffered line at " + px + " px", cpu,
                      find("zelDrawBufferedFont " + px), find("TTF_RenderUTF8_Blended " + px),
                      cpu ? "ratio<=1" : "");
    }
    compareRounds("text speed: the first buffered line at a new size (200 px and up)", cpu,
                  find("zelDrawBufferedFont at a new size"),
                  find("TTF_RenderUTF8_Blended at a new size"), cpu ? "ratio<=1" : "");
    for (const Size &s : drawnSizes) {
        std::string px = std::to_string(s.pixels);
        compareRounds("text speed: zelDrawFont of a line drawn before at " + px + " px", cpu,
                      find("zelDrawFont " + px), find("glDrawPixels " + px),
                      cpu ? "ratio<=1.1" : "");
    }

    TTF_CloseFont(resized);
    for (TTF_Font *ttf : ttfFonts) TTF_CloseFont(ttf);
    TTF_Quit();
    zelFreeContext(&context);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    return measureOnBothClocks(argc, argv, measure);
}
