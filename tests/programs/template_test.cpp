// The template program, end to end and headless: its picture, its reshape
// rules and its shutdown.
#include <gtest/gtest.h>

#include <cmath>

#include "run.h"

using namespace zeltest;

namespace {

bool white(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool black(Rgb p) { return p.r < 30 && p.g < 30 && p.b < 30; }

// Where a point of the plane z = -6 lands in a window of the given size,
// under a 60 degree perspective (y counted from the bottom).
void project(double x, double y, int width, int height, int &px, int &py) {
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
    double aspect = double(width) / double(height);
    double ndcX = (f / aspect) * x / 6.0, ndcY = f * y / 6.0;
    px = int((ndcX + 1) / 2 * width);
    py = int((ndcY + 1) / 2 * height);
}

void expectTemplatePicture(const Picture &picture) {
    ASSERT_TRUE(picture.valid());
    int w = picture.width, h = picture.height, x = 0, y = 0;
    // Inside the triangle (near its base centre) and the square (centre).
    project(-1.5, -0.5, w, h, x, y);
    EXPECT_TRUE(white(picture.atGl(x, y))) << "triangle at " << x << "," << y;
    project(1.5, 0.0, w, h, x, y);
    EXPECT_TRUE(white(picture.atGl(x, y))) << "square at " << x << "," << y;
    // Between them, above the triangle's apex, and the corners: black.
    project(0.0, 0.0, w, h, x, y);
    EXPECT_TRUE(black(picture.atGl(x, y))) << "gap at " << x << "," << y;
    project(-1.5, 1.3, w, h, x, y);
    EXPECT_TRUE(black(picture.atGl(x, y))) << "above the apex at " << x << "," << y;
    project(-2.3, 0.9, w, h, x, y);  // beside the apex: outside the triangle's slope
    EXPECT_TRUE(black(picture.atGl(x, y))) << "beside the apex at " << x << "," << y;
    EXPECT_TRUE(black(picture.atGl(0, 0)));
    EXPECT_TRUE(black(picture.atGl(w - 1, h - 1)));
}

// The square's extent in pixels, measured along its middle row and column.
void squareExtent(const Picture &picture, int &width, int &height) {
    int cx = 0, cy = 0;
    project(1.5, 0.0, picture.width, picture.height, cx, cy);
    width = height = 0;
    for (int x = 0; x < picture.width; ++x) width += white(picture.atGl(x, cy)) && x > picture.width / 2;
    for (int y = 0; y < picture.height; ++y) height += white(picture.atGl(cx, y));
}

}  // namespace

TEST(Template, DrawsTriangleAndSquareAndEndsOnClose) {
    RunResult run = runProgram(programPath("template"),
                               "frames 1\ncapture 1 first.png\nclose 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    Picture picture = loadPng(run.dir + "/first.png");
    EXPECT_EQ(picture.width, 250);
    EXPECT_EQ(picture.height, 300);
    expectTemplatePicture(picture);
    // The close request reached the creation handler, which destroyed the
    // window, and the loop returned before the context was freed.
    auto calls = traceLines(run, "z");
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "zelDestroyWindow 1 1");
    EXPECT_EQ(calls[calls.size() - 2], "zelMainLoop returns");
    EXPECT_EQ(calls.back(), "zelFreeContext 1");
}

TEST(Template, WideWindowKeepsTheSquareSquare) {
    RunResult run = runProgram(programPath("template"),
                               "frames 1\nresize 1 640 240\nframes 1\ncapture 1 wide.png\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Picture picture = loadPng(run.dir + "/wide.png");
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 240);
    expectTemplatePicture(picture);
    int width = 0, height = 0;
    squareExtent(picture, width, height);
    EXPECT_GT(height, 40);
    EXPECT_NEAR(width, height, 2);
    auto frames = traceLines(run, "frame 1 2 ");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("viewport 0 0 640 240"), std::string::npos) << frames[0];
}

// Handler-level reshape calls with zero sizes: the next frame's viewport and
// perspective show what the handler stored.
TEST(Template, ZeroSizesBecomeOne) {
    struct Case {
        const char *call;
        const char *viewport;
        const char *projectionStart;  // x scale f/aspect, then y scale f
    } cases[] = {
        {"call reshape 1 0 0", "viewport 0 0 1 1", "projection 1.73205 0 0 0 0 1.73205 "},
        {"call reshape 1 0 480", "viewport 0 0 1 480", "projection 831.384 0 0 0 0 1.73205 "},
    };
    for (const Case &c : cases) {
        RunResult run = runProgram(programPath("template"),
                                   std::string("frames 1\n") + c.call + "\nframes 1\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        auto frames = traceLines(run, "frame 1 2 ");
        ASSERT_EQ(frames.size(), 1u) << c.call;
        EXPECT_NE(frames[0].find(c.viewport), std::string::npos) << c.call << ": " << frames[0];
        EXPECT_NE(frames[0].find(c.projectionStart), std::string::npos) << c.call << ": " << frames[0];
    }
}

TEST(Template, FirstFrameUsesTheInitialSizeAndCreationFlagTwoChangesNothing) {
    RunResult run = runProgram(programPath("template"),
                               "frames 1\ncall create 1 2\ncall display 1\nframes 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto frames = traceLines(run, "frame 1 ");
    ASSERT_EQ(frames.size(), 2u);
    // aspect 250/300: x scale 1.73205 * 300 / 250
    for (const std::string &frame : frames) {
        EXPECT_NE(frame.find("viewport 0 0 250 300"), std::string::npos) << frame;
        EXPECT_NE(frame.find("projection 2.07846 0 0 0 0 1.73205 "), std::string::npos) << frame;
    }
    // Flag 2 destroyed nothing: the only destruction is the closing one.
    EXPECT_EQ(traceLines(run, "zelDestroyWindow").size(), 1u);
}
