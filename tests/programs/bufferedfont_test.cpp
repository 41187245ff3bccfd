// The bufferedfont program, end to end and headless: the pre-rendered block
// and the three lines in three fonts, pinned to the bottom-left corner, the
// block's life, and the run without times.ttf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "run.h"

using namespace zeltest;

namespace {

const char *kSample = "\"AbcJji!@#$%^*;[1]{1}|\"";

// The rows of a text line that hold only the letters' middles: above every
// descender of the line and below every letter of the line above it.
constexpr int kMiddleFrom = 2, kMiddleTo = 12;

// Differences of green between two pictures, over the middle rows of a line
// at `baseA` in `a` and one at `baseB` in `b`, `dx` pixels further right in
// `b`: the sum of |difference| and the number of pixels inked in either.
struct StripDifference {
    long sum = 0;
    int inked = 0;
    int differing = 0;  // pixels whose green differs by more than a quarter
};
StripDifference compareStrips(const Picture &a, int baseA, const Picture &b, int baseB,
                              int dx = 0) {
    StripDifference d;
    for (int k = kMiddleFrom; k <= kMiddleTo; ++k)
        for (int x = 0; x < a.width && x + dx < b.width; ++x) {
            if (x + dx < 0) continue;
            int ga = a.atGl(x, baseA + k).g, gb = b.atGl(x + dx, baseB + k).g;
            d.sum += std::abs(ga - gb);
            d.inked += (ga > 64 || gb > 64) ? 1 : 0;
            d.differing += std::abs(ga - gb) > 64 ? 1 : 0;
        }
    return d;
}

int inkInRows(const Picture &p, int from, int to) {
    int count = 0;
    for (int y = from; y <= to; ++y)
        for (int x = 0; x < p.width; ++x) count += p.atGl(x, y).g > 64 ? 1 : 0;
    return count;
}

// The file a font name was loaded from, as the trace reports it.
std::string loadedFrom(const RunResult &run, const std::string &name) {
    auto found = traceLines(run, "zelLoadFont 1 \"" + name + "\" = ");
    if (found.empty()) return "";
    size_t slash = found[0].find(" /");
    return slash == std::string::npos ? "" : found[0].substr(slash + 1);
}

}  // namespace

TEST(Bufferedfont, BlockAndThreeFontsPinnedToTheBottomLeftAtAnySize) {
    RunResult run = runProgram(programPath("bufferedfont"),
                               "frames 1\ncapture 1 first.png\n"
                               "resize 1 640 300\nframes 1\ncapture 1 large.png\n"
                               "resize 1 300 150\nframes 1\ncapture 1 small.png\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    Picture first = loadPng(run.dir + "/first.png");
    ASSERT_EQ(first.width, 400);
    ASSERT_EQ(first.height, 200);

    // Every frame draws the three lines at 40, 80 and 120 pixels, one pixel
    // from the left edge, with the fonts of times.ttf, arial.ttf, cour.ttf.
    for (const char *line :
         {"zelDrawFont 1 1 1 40 ", "zelDrawFont 1 2 1 80 ", "zelDrawFont 1 3 1 120 "})
        EXPECT_EQ(traceLines(run, std::string(line) + kSample).size(), 3u) << line;

    // All green on black, nothing in the bottom row or the left column.
    int maxRedBlue = 0, maxGreen = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            Rgb p = first.atGl(x, y);
            maxRedBlue = std::max({maxRedBlue, p.r, p.b});
            maxGreen = std::max(maxGreen, p.g);
        }
    EXPECT_LE(maxRedBlue, 2);
    EXPECT_GT(maxGreen, 200);
    for (int x = 0; x < first.width; ++x) EXPECT_LT(first.atGl(x, 0).g, 16) << "bottom row " << x;
    for (int y = 0; y < first.height; ++y) EXPECT_LT(first.atGl(0, y).g, 16) << "left column " << y;

    // The three lines are three different fonts: their letters' middles
    // differ in many pixels.
    const int bases[] = {40, 80, 120};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(inkInRows(first, bases[i] + kMiddleFrom, bases[i] + kMiddleTo), 300) << bases[i];
        for (int j = i + 1; j < 3; ++j) {
            StripDifference d = compareStrips(first, bases[i], first, bases[j]);
            EXPECT_GT(d.differing, d.inked / 4) << bases[i] << " against " << bases[j];
        }
    }

    // The block is the times line rendered once: its rows match that line's,
    // its baseline a descender's height above row 1.
    int bestShift = -1, bestDx = 0;
    StripDifference best;
    best.sum = -1;
    for (int shift = 0; shift <= 15; ++shift)
        for (int dx = -2; dx <= 2; ++dx) {
            StripDifference d = compareStrips(first, 1 + shift, first, 40, dx);
            if (best.sum < 0 || d.sum < best.sum) best = d, bestShift = shift, bestDx = dx;
        }
    EXPECT_GT(best.inked, 300);
    EXPECT_LE(best.differing, best.inked / 50) << "block shift " << bestShift << " dx " << bestDx;
    EXPECT_GE(bestShift, 3);
    EXPECT_EQ(bestDx, 0);
    StripDifference againstArial = compareStrips(first, 1 + bestShift, first, 80, bestDx);
    EXPECT_GT(againstArial.differing, againstArial.inked / 4);

    // After a resize, larger or smaller, everything keeps its distance from
    // the bottom-left corner: the pixels there are the first frame's, and
    // nothing is drawn above.
    for (const char *name : {"large.png", "small.png"}) {
        Picture resized = loadPng(run.dir + "/" + name);
        ASSERT_TRUE(resized.valid()) << name;
        int differing = 0, above = 0;
        for (int y = 0; y < resized.height; ++y)
            for (int x = 0; x < resized.width; ++x) {
                if (x < first.width && y < first.height)
                    differing += resized.atGl(x, y).g != first.atGl(x, y).g ? 1 : 0;
                else if (y > 160)
                    above += resized.atGl(x, y).g > 16 ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << name;
        EXPECT_EQ(above, 0) << name;
    }
    Picture large = loadPng(run.dir + "/large.png");
    EXPECT_EQ(large.width, 640);
    EXPECT_EQ(large.height, 300);
}

// The block is made once, before the loop, and released once, after it and
// before the context.
TEST(Bufferedfont, BlockMadeOnceBeforeTheLoopAndReleasedOnceAfterIt) {
    RunResult run =
        runProgram(programPath("bufferedfont"), "frames 1\nresize 1 500 250\nframes 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> calls;
    for (const std::string &line : run.trace)
        if (line.rfind("zelDrawBufferedFont", 0) == 0 ||
            line.rfind("zelFreeBufferedFont", 0) == 0 || line.rfind("zelMainLoop", 0) == 0 ||
            line.rfind("zelFreeContext", 0) == 0 || line.rfind("handler display", 0) == 0)
            calls.push_back(line);
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("zelDrawBufferedFont 1 1 ") + kSample,
                                               "zelMainLoop 1", "handler display 1",
                                               "handler display 1", "zelMainLoop returns",
                                               "zelFreeBufferedFont 1", "zelFreeContext 1"}));
}

// Without times.ttf the block and the first line are missing, the program
// says nothing and runs on, and the other two lines are as always.
TEST(Bufferedfont, MissingTimesFontRunsOnWithoutAMessage) {
    RunResult normal = runProgram(programPath("bufferedfont"), "frames 1\ncapture 1 normal.png\n");
    ASSERT_EQ(normal.exitCode, 0) << normal.err;
    std::string arial = loadedFrom(normal, "arial.ttf"), courier = loadedFrom(normal, "cour.ttf");
    ASSERT_FALSE(arial.empty());
    ASSERT_FALSE(courier.empty());

    RunOptions options;
    options.environment["FONTCONFIG_FILE"] = emptyFontConfig();
    options.files["arial.ttf"] = readFile(arial);  // found in the working directory
    options.files["cour.ttf"] = readFile(courier);
    RunResult run =
        runProgram(programPath("bufferedfont"),
                   "frames 1\ncapture 1 missing.png\nresize 1 420 220\nframes 1\n", options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(traceLines(run, "zelLoadFont 1 \"times.ttf\" = 0").size(), 1u);
    EXPECT_EQ(traceLines(run, std::string("zelDrawBufferedFont 1 0 ") + kSample).size(), 1u);
    EXPECT_EQ(traceLines(run, "handler display 1").size(), 2u);  // it ran on, and redrew

    Picture missing = loadPng(run.dir + "/missing.png");
    Picture expected = loadPng(normal.dir + "/normal.png");
    ASSERT_TRUE(missing.valid());
    ASSERT_TRUE(expected.valid());
    EXPECT_EQ(inkInRows(missing, 0, 70), 0);  // no block, no times line
    for (int base : {80, 120}) {
        StripDifference d = compareStrips(missing, base, expected, base);
        EXPECT_GT(d.inked, 300) << base;
        EXPECT_EQ(d.differing, 0) << base;
    }
}
