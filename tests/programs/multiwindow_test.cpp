// The multiwindow program, end to end: six windows from their window
// properties, each with its own OpenGL context, grey and number; the shared
// size pair; closing; the missing font. Headless, and once on a real X
// server with a window manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

struct WindowCase {
    int id;
    int width, height;
    float grey;            // the clear colour the program computes
    const char *settings;  // the library's trace line for the window
};

// What the properties in force make of each window: sizes from 0x80000000,
// a cascade from the one 0x40000000, frame and layer codes in force until
// set again (window 2 keeps window 1's missing frame, 5 and 6 window 4's
// resizable one).
const WindowCase kWindows[] = {
    {1, 120, 200, 0.16666667f,
     "window 1 \"Zel 1\" position 100 100 size 120 200 frame borderless layer above swap 0"},
    {2, 240, 250, 0.33333334f,
     "window 2 \"Zel 2\" position 140 140 size 240 250 frame borderless layer below swap 0"},
    {3, 360, 300, 0.5f,
     "window 3 \"Zel 3\" position 180 180 size 360 300 frame fixed layer above swap 0"},
    {4, 240, 150, 0.6666667f,
     "window 4 \"Zel 4\" position 220 220 size 240 150 frame resizable layer above swap 0"},
    {5, 360, 200, 0.8333334f,
     "window 5 \"Zel 5\" position 260 260 size 360 200 frame resizable layer below swap 0"},
    {6, 480, 250, 1.0f,
     "window 6 \"Zel 6\" position 300 300 size 480 250 frame resizable layer normal swap 0"},
};

std::string captureAll(const char *prefix) {
    std::string script;
    for (const WindowCase &w : kWindows)
        script +=
            "capture " + std::to_string(w.id) + " " + prefix + std::to_string(w.id) + ".png\n";
    return script;
}

// A pixel that is not the window's plain grey: part of the number.
bool ink(Rgb p, int grey) {
    return std::abs(p.r - grey) + std::abs(p.g - grey) + std::abs(p.b - grey) > 24;
}

// The box holding every ink pixel; empty (count 0) when there is none.
struct InkBox {
    int count = 0, left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};
InkBox inkBox(const Picture &picture, int grey) {
    InkBox box;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (!ink(picture.atGl(x, y), grey)) continue;
            box.count++;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y);
        }
    return box;
}

// The grey byte the frame buffer holds in the window's bottom-left corner.
int cornerGrey(const Picture &picture) {
    return picture.atGl(1, 1).r;
}

}  // namespace

TEST(Multiwindow, SixWindowsEachWithItsPropertiesGreyAndNumberAtItsMiddle) {
    RunResult run = runProgram(programPath("multiwindow"), "frames 6\n" + captureAll("w"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(traceLines(run, "window "),
              (std::vector<std::string>{kWindows[0].settings, kWindows[1].settings,
                                        kWindows[2].settings, kWindows[3].settings,
                                        kWindows[4].settings, kWindows[5].settings}));
    for (const WindowCase &w : kWindows) {
        SCOPED_TRACE("window " + std::to_string(w.id));
        Picture picture = loadPng(run.dir + "/w" + std::to_string(w.id) + ".png");
        ASSERT_EQ(picture.width, w.width);
        ASSERT_EQ(picture.height, w.height);
        // The clear colour as the frame buffer holds it: within rounding of
        // grey * 255, the same on all three channels.
        Rgb corner = picture.atGl(1, 1);
        EXPECT_LE(std::fabs(corner.r - w.grey * 255.0f), 0.51f) << corner.r;
        EXPECT_EQ(corner.g, corner.r);
        EXPECT_EQ(corner.b, corner.r);
        // The number starts at the middle, on its baseline, in the program's
        // blue; nothing else is drawn.
        int x = w.width / 2, y = w.height / 2;
        std::ostringstream draw;
        draw << "zelDrawFont 1 1 " << x << " " << y << " \"" << w.id << "\"";
        EXPECT_EQ(traceLines(run, draw.str()).size(), 1u) << draw.str();
        InkBox box = inkBox(picture, corner.r);
        EXPECT_GT(box.count, 20);
        EXPECT_GE(box.left, x);
        EXPECT_LE(box.right, x + 20);
        EXPECT_GE(box.bottom, y - 1);
        EXPECT_LE(box.top, y + 24);
        Rgb strongest = corner;
        for (int row = box.bottom; row <= box.top; ++row)
            for (int column = box.left; column <= box.right; ++column) {
                Rgb p = picture.atGl(column, row);
                if (std::abs(p.r - corner.r) + std::abs(p.b - corner.b) >
                    std::abs(strongest.r - corner.r) + std::abs(strongest.b - corner.b))
                    strongest = p;
            }
        EXPECT_GT(strongest.b, strongest.r + 30)
            << strongest.r << "," << strongest.g << "," << strongest.b;
        EXPECT_NEAR(strongest.r, strongest.g, 2);
        // Each window drew with its own OpenGL state: its viewport, its grey,
        // the switches its creation handler set.
        auto frames = traceLines(run, "frame " + std::to_string(w.id) + " 1 ");
        ASSERT_EQ(frames.size(), 1u);
        std::ostringstream state;
        state << "viewport 0 0 " << w.width << " " << w.height << " clear ";
        EXPECT_NE(frames[0].find(state.str()), std::string::npos) << frames[0];
        EXPECT_NE(frames[0].find("depth_test 1 blend 1 line_smooth 0 polygon_smooth 0"),
                  std::string::npos)
            << frames[0];
    }
    // The witness of the single-precision product: 5 * 0.16666667f is one
    // step above the float nearest to 5/6, and the frame buffer rounds it up
    // to 213 where 5/6 gives 212.
    EXPECT_EQ(cornerGrey(loadPng(run.dir + "/w5.png")), 213);
    EXPECT_EQ(cornerGrey(loadPng(run.dir + "/w6.png")), 255);
}

// A reshape of any window to 0 by 0 is stored as 1 by 1 for all six: every
// window then draws its number at raster position (0, 0), its bottom-left
// corner, while each keeps its own viewport.
TEST(Multiwindow, ZeroByZeroReshapeMovesEveryNumberToTheCorner) {
    std::string script = "frames 6\ncall reshape 3 0 0\n";
    for (int id : {1, 2, 4, 5, 6}) script += "call display " + std::to_string(id) + "\n";
    script += "frames 1\n" + captureAll("c");
    RunResult run = runProgram(programPath("multiwindow"), script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const WindowCase &w : kWindows) {
        SCOPED_TRACE("window " + std::to_string(w.id));
        std::string draw = "zelDrawFont 1 1 0 0 \"" + std::to_string(w.id) + "\"";
        EXPECT_EQ(traceLines(run, draw).size(), 1u) << draw;
        auto frames = traceLines(run, "frame " + std::to_string(w.id) + " 2 ");
        ASSERT_EQ(frames.size(), 1u);
        std::ostringstream viewport;
        if (w.id == 3)
            viewport << "viewport 0 0 1 1 ";
        else
            viewport << "viewport 0 0 " << w.width << " " << w.height << " ";
        EXPECT_NE(frames[0].find(viewport.str()), std::string::npos) << frames[0];
        // gluOrtho2D(0, 1, 0, 1)
        EXPECT_NE(frames[0].find("projection 2 0 0 0 0 2 0 0 0 0 -1 0 -1 -1 0 1 "),
                  std::string::npos)
            << frames[0];
        Picture picture = loadPng(run.dir + "/c" + std::to_string(w.id) + ".png");
        ASSERT_TRUE(picture.valid());
        InkBox box = inkBox(picture, picture.atGl(w.width - 1, w.height - 1).r);
        EXPECT_GT(box.count, 20);
        EXPECT_LE(box.left, 3);
        EXPECT_LE(box.bottom, 1);
        EXPECT_LE(box.right, 20);
        EXPECT_LE(box.top, 24);
    }
}

// Closing windows in any order: the program runs on while one is left and
// ends with status 0, through the loop's return, when the last one goes.
TEST(Multiwindow, FiveClosesKeepItRunningAndTheSixthEndsIt) {
    const std::vector<int> orders[] = {{1, 2, 3, 4, 5, 6}, {6, 4, 2, 1, 3, 5}};
    for (const auto &order : orders) {
        std::string script = "frames 6\n";
        for (size_t i = 0; i < 5; ++i) script += "close " + std::to_string(order[i]) + "\n";
        std::string last = std::to_string(order[5]);
        script += "call display " + last + "\nclose " + last + "\n";
        RunResult run = runProgram(programPath("multiwindow"), script);
        SCOPED_TRACE("last window " + last);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err.find("script has ended"), std::string::npos) << run.err;
        std::vector<std::string> calls;
        for (const std::string &line : run.trace)
            if (line.rfind("zelDestroyWindow", 0) == 0 ||
                line.rfind("zelMainLoop returns", 0) == 0 ||
                line.rfind("handler display", 0) == 0 || line.rfind("zelFreeContext", 0) == 0)
                calls.push_back(line);
        std::vector<std::string> expected;
        for (size_t i = 0; i < 5; ++i)
            expected.push_back("zelDestroyWindow 1 " + std::to_string(order[i]));
        expected.push_back("handler display (call display " + last + ")");  // still served
        expected.push_back("zelDestroyWindow 1 " + last);
        expected.push_back("zelMainLoop returns");
        expected.push_back("zelFreeContext 1");
        ASSERT_GE(calls.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(calls.end() - long(expected.size()), calls.end()),
                  expected);
    }
}

// Without times.ttf (an empty working directory, a font set-up that finds
// nothing) the program says so once and the six windows open and clear to
// their greys all the same.
TEST(Multiwindow, MissingFontPrintsOneLineAndTheWindowsStillOpen) {
    RunOptions options;
    options.environment["FONTCONFIG_FILE"] = emptyFontConfig();
    RunResult run = runProgram(programPath("multiwindow"), "frames 6\n" + captureAll("m"), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Could not load TrueType font file Time Roman.\n");
    for (const WindowCase &w : kWindows) {
        Picture picture = loadPng(run.dir + "/m" + std::to_string(w.id) + ".png");
        ASSERT_EQ(picture.width, w.width) << w.id;
        EXPECT_EQ(inkBox(picture, cornerGrey(picture)).count, 0) << w.id;
        std::ostringstream draw;
        draw << "zelDrawFont 1 0 " << w.width / 2 << " " << w.height / 2 << " \"" << w.id << "\"";
        EXPECT_EQ(traceLines(run, draw.str()).size(), 1u) << draw.str();
    }
}

// On a real X server with a window manager: six windows titled "Zel 1" to
// "Zel 6" with their client areas where the cascade puts them, with the
// frames and layers their properties asked for; the window manager's close
// closes one window at a time, and the sixth ends the program.
TEST(Multiwindow, RealWindowsUnderAWindowManager) {
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb could not start";
    ASSERT_GT(server.managerPid, 0);
    RunOptions options;
    options.headless = false;
    options.environment["DISPLAY"] = server.display;
    options.environment["ZEL_SCRIPT"] = "";  // real input only
    options.timeoutSeconds = 60;
    RunResult run;
    std::atomic<bool> ended{false};
    std::thread program([&] {
        run = runProgram(programPath("multiwindow"), "", options);
        ended = true;
    });

    auto windowOf = [&](int id) {
        std::string out =
            runOnDisplay(server, "xdotool search --name '^Zel " + std::to_string(id) + "$'");
        return lines(out).empty() ? std::string() : lines(out).front();
    };
    std::string ids[7];
    for (int attempt = 0; attempt < 200; ++attempt) {
        bool all = true;
        for (int id = 1; id <= 6; ++id) {
            if (ids[id].empty()) ids[id] = windowOf(id);
            all = all && !ids[id].empty();
        }
        if (all || ended) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    struct Expected {
        const char *state;  // _NET_WM_STATE
        bool framed;        // the window manager drew a frame around it
        bool fixedSize;     // minimum and maximum size pinned to its size (no
                            // frame to resize by, or a fixed one)
    } expected[7] = {{},
                     {"_NET_WM_STATE_ABOVE", false, true},
                     {"_NET_WM_STATE_BELOW", false, true},
                     {"_NET_WM_STATE_ABOVE", true, true},
                     {"_NET_WM_STATE_ABOVE", true, false},
                     {"_NET_WM_STATE_BELOW", true, false},
                     {"", true, false}};
    // The window manager frames each window and takes up the layer it asked
    // for in its own time; wait until it has done so for all six (what it
    // did is checked below).
    waitUntil([&] {
        for (int id = 1; id <= 6; ++id) {
            if (ids[id].empty()) return true;
            std::string props = runOnDisplay(
                server, "xprop -id " + ids[id] + " WM_STATE _NET_FRAME_EXTENTS _NET_WM_STATE");
            if (props.find("window state:") == std::string::npos ||
                props.find("_NET_FRAME_EXTENTS(CARDINAL)") == std::string::npos ||
                props.find(expected[id].state) == std::string::npos)
                return false;
        }
        return true;
    });
    std::vector<std::pair<int, int>> places;
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE("Zel " + std::to_string(id));
        ASSERT_FALSE(ids[id].empty()) << "no window";
        std::string info = runOnDisplay(server, "xwininfo -id " + ids[id]);
        int x = -1, y = -1;
        std::sscanf(info.substr(info.find("Absolute upper-left X:")).c_str(),
                    "Absolute upper-left X: %d", &x);
        std::sscanf(info.substr(info.find("Absolute upper-left Y:")).c_str(),
                    "Absolute upper-left Y: %d", &y);
        for (const auto &place : places)
            EXPECT_FALSE(place.first == x && place.second == y)
                << "shares its place " << x << "," << y;
        places.push_back({x, y});
        // The client area where the cascade put it (from 100, 100, 40 on
        // each time), with a frame or without.
        EXPECT_EQ(x, 60 + 40 * id);
        EXPECT_EQ(y, 60 + 40 * id);
        const WindowCase &w = kWindows[id - 1];
        EXPECT_NE(info.find("Width: " + std::to_string(w.width) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Height: " + std::to_string(w.height) + "\n"), std::string::npos)
            << info;
        std::string state = runOnDisplay(server, "xprop -id " + ids[id] + " _NET_WM_STATE");
        if (*expected[id].state) {
            EXPECT_NE(state.find(expected[id].state), std::string::npos) << state;
        } else {
            EXPECT_EQ(state.find("BELOW"), std::string::npos) << state;
            EXPECT_EQ(state.find("ABOVE"), std::string::npos) << state;
        }
        std::string extents = runOnDisplay(server, "xprop -id " + ids[id] + " _NET_FRAME_EXTENTS");
        bool framed = extents.find("= 0, 0, 0, 0") == std::string::npos;
        EXPECT_EQ(framed, expected[id].framed) << extents;
        std::string hints = runOnDisplay(server, "xprop -id " + ids[id] + " WM_NORMAL_HINTS");
        std::string size = std::to_string(w.width) + " by " + std::to_string(w.height);
        bool fixedSize =
            hints.find("program specified minimum size: " + size) != std::string::npos &&
            hints.find("program specified maximum size: " + size) != std::string::npos;
        EXPECT_EQ(fixedSize, expected[id].fixedSize) << hints;
    }

    // The window manager's close, asked for each window by its id: it does
    // not depend on which window has the focus.
    for (int id = 1; id <= 6 && !ended; ++id) {
        int status = -1;
        std::string said = runOnDisplay(server, "wmctrl -i -c " + ids[id] + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_TRUE(waitUntil([&] { return windowOf(id).empty(); }))
            << "Zel " << id << " is still open";
        if (id < 6) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(ended) << "the program ended after closing Zel " << id;
        }
    }
    program.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, "");
    stopXServer(server);
}
