// A script's `wait` gives an idle-driven animation its turns: one idle call
// per virtual frame (1/60 s) of the wait, at times the same on every run,
// with timers firing at their own times between them, and a capture after
// the wait shows the frame the last idle call asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

using namespace zeltest;

namespace {

// "idle N at T" for the calls `first`, first + 1, ... of a wait that
// started at `startMs`, one a virtual frame.
std::vector<std::string> idleLines(int first, int count, double startMs) {
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "idle %d at %.3f", first + k, startMs + k * 1000.0 / 60.0);
        lines.push_back(line);
    }
    return lines;
}

// The x of the one white column of a capture of the probe's window; -1
// when the picture is not one white column on black.
int whiteColumn(const Picture &picture) {
    int column = -1;
    for (int x = 0; x < picture.width; ++x) {
        int white = 0;
        for (int y = 0; y < picture.height; ++y) {
            const Rgb pixel = picture.at(x, y);
            if (pixel.r == 255 && pixel.g == 255 && pixel.b == 255)
                white++;
            else if (pixel.r != 0 || pixel.g != 0 || pixel.b != 0)
                return -1;
        }
        if (white == 0) continue;
        if (white != picture.height || column != -1) return -1;
        column = x;
    }
    return column;
}

}  // namespace

TEST(IdleWait, EachVirtualFrameOfAWaitIsOneIdleTurn) {
    std::vector<std::string> longWaits = idleLines(1, 6, 0);
    longWaits.push_back("timer at 100.000");  // due at the end of the sixth step
    for (const std::string &line : idleLines(7, 24, 100)) longWaits.push_back(line);
    for (const std::string &line : idleLines(31, 60, 500)) longWaits.push_back(line);
    struct Case {
        const char *name;
        const char *script;
        std::vector<std::string> out;
        std::vector<std::pair<std::string, int>> captures;  // file, the column it shows
    } cases[] = {
        {"a half and a whole second",
         "frames 1\ncapture 1 start.png\nwait 500\ncapture 1 half.png\nwait 1000\n"
         "capture 1 end.png\n",
         longWaits,
         {{"start.png", 0}, {"half.png", 30}, {"end.png", 90}}},
        // A wait shorter than a frame is one step, a wait of 0 none, and a
        // last step shorter than a frame ends at the wait's end.
        {"short waits",
         "frames 1\nwait 10\nwait 0\nwait 25\ncapture 1 short.png\n",
         {"idle 1 at 0.000", "idle 2 at 10.000", "idle 3 at 26.667"},
         {{"short.png", 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = runProgram(programPath("idle_probe"), c.script);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lines(run.out), c.out);
        for (const auto &capture : c.captures) {
            Picture picture = loadPng(run.dir + "/" + capture.first);
            ASSERT_EQ(picture.width, 120) << capture.first;
            ASSERT_EQ(picture.height, 8) << capture.first;
            EXPECT_EQ(whiteColumn(picture), capture.second) << capture.first;
        }
    }
}
