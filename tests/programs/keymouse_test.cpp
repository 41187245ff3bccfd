// The keymouse program, end to end and headless: the five status lines
// after pointer, keyboard and system-key events, their colours, the mouse
// capabilities on the console, and the frame rate.
#include <gtest/gtest.h>

#include <array>

#include "run.h"

using namespace zeltest;

namespace {

// One drawn frame: its five lines as the trace records them, each the
// raster position and the text ("3 1 \"mouse: down:0x0 up:0x0\"").
struct Frame {
    std::string pointer, click, key, systemKey, fps;
};

std::vector<Frame> framesOf(const RunResult &run) {
    std::vector<std::string> drawn;
    const std::string prefix = "zelDrawFont 1 1 ";
    for (const std::string &line : traceLines(run, prefix))
        drawn.push_back(line.substr(prefix.size()));
    std::vector<Frame> frames;
    for (size_t i = 0; i + 5 <= drawn.size(); i += 5)
        frames.push_back({drawn[i], drawn[i + 1], drawn[i + 2], drawn[i + 3], drawn[i + 4]});
    return frames;
}

RunResult runKeymouse(const std::string &script) {
    RunResult run = runProgram(programPath("keymouse"), script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run;
}

// Runs the script and returns the last frame drawn after each step; every
// step is followed by "frames 1".
std::vector<Frame> framesAfter(const std::vector<std::string> &steps,
                               const std::string &setup = "") {
    std::string script = setup + "frames 1\n";
    for (const std::string &step : steps) script += step + "\nframes 1\n";
    RunResult run = runKeymouse(script);
    std::vector<Frame> frames = framesOf(run);
    EXPECT_EQ(frames.size(), steps.size() + 1) << "one frame per event, and the first one";
    return frames;
}

struct Colours {
    int white = 0, green = 0, other = 0;
};

// The text pixels of a captured frame by colour (black is background;
// anti-aliased edges count as the colour they lean to).
Colours coloursOf(const Picture &picture) {
    Colours colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            Rgb p = picture.at(x, y);
            if (p.r + p.g + p.b == 0) continue;
            if (p.r == p.g && p.g == p.b)
                colours.white++;
            else if (p.r == 0 && p.b == 0)
                colours.green++;
            else
                colours.other++;
        }
    return colours;
}

}  // namespace

TEST(Keymouse, StartsWithEmptyLinesAndNoMouseHeadless) {
    RunResult run = runKeymouse("frames 1\ncapture 1 first.png\n");
    EXPECT_EQ(run.out, "Mouse not supported?\nMouse supports 0 buttons.\n");
    auto loaded = traceLines(run, "zelLoadFont");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0],
              "zelLoadFont 1 \"arial.ttf\" = 1 "
              "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    std::vector<Frame> frames = framesOf(run);
    ASSERT_GE(frames.size(), 1u);
    EXPECT_EQ(frames[0].pointer, "0 200 \"0x0\"");
    EXPECT_EQ(frames[0].click, "3 1 \"mouse: down:0x0 up:0x0\"");
    EXPECT_EQ(frames[0].key, "3 20 \"key: \"");  // "%c" of 0 ends the text
    EXPECT_EQ(frames[0].systemKey, "3 40 \"system key:  state:0\"");
    EXPECT_EQ(frames[0].fps, "320 20 \"fps:0\"");
    Colours colours = coloursOf(loadPng(run.dir + "/first.png"));
    EXPECT_GT(colours.white, 300);
    EXPECT_EQ(colours.green, 0);
    EXPECT_EQ(colours.other, 0);
}

TEST(Keymouse, ConsoleSaysWhatTheMouseCanDo) {
    struct Case {
        const char *declaration, *console;
    } cases[] = {
        {"mouse 3 wheel\n", "Mouse supports a wheel.\nMouse supports 3 buttons.\n"},
        {"mouse 5\n", "Mouse supports 5 buttons.\n"},
        {"mouse none\n", "Mouse not supported?\nMouse supports 0 buttons.\n"},
    };
    for (const Case &c : cases) {
        RunResult run = runKeymouse(std::string(c.declaration) + "frames 1\n");
        EXPECT_EQ(run.out, c.console) << c.declaration;
    }
}

TEST(Keymouse, ClickLineFollowsCodesZeroOneAndTwoAndIgnoresOthers) {
    RunResult run = runKeymouse(
        "frames 1\npress 1 left 10 20\nframes 1\ncapture 1 held.png\n"
        "release 1 left 30 40\nframes 1\ncapture 1 released.png\n"
        "call click 1 2 1 55 66\nframes 1\n"
        "call click 1 3 0 77 88\nframes 1\n"
        "call click 1 -1 0 99 99\nframes 1\n");
    std::vector<Frame> frames = framesOf(run);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[1].click, "3 1 \"mouse: down:10x20 up:0x0\"");
    EXPECT_EQ(frames[2].click, "3 1 \"mouse: down:10x20 up:30x40\"");
    EXPECT_EQ(frames[3].click, "3 1 \"mouse: down:55x0 up:0x0\"");
    // Codes 3 and -1 store nothing but still bring a new frame.
    EXPECT_EQ(frames[4].click, "3 1 \"mouse: down:55x0 up:0x0\"");
    EXPECT_EQ(frames[5].click, "3 1 \"mouse: down:55x0 up:0x0\"");
    // Clicks never move the pointer line.
    for (const Frame &frame : frames) EXPECT_EQ(frame.pointer, "0 200 \"0x0\"");
    // Every line is green while the button is held, white after.
    Colours held = coloursOf(loadPng(run.dir + "/held.png"));
    EXPECT_GT(held.green, 300);
    EXPECT_EQ(held.white, 0);
    EXPECT_EQ(held.other, 0);
    Colours released = coloursOf(loadPng(run.dir + "/released.png"));
    EXPECT_GT(released.white, 300);
    EXPECT_EQ(released.green, 0);
}

TEST(Keymouse, WheelStepsFromTheDeviceStoreNothing) {
    std::vector<Frame> frames =
        framesAfter({"press 1 left 10 20", "wheel 1 2 30 40", "wheel 1 -1 30 40"});
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].click, "3 1 \"mouse: down:10x20 up:0x0\"");
}

TEST(Keymouse, PointerLineSitsAtThePointerInOpenGLHeight) {
    std::vector<Frame> frames = framesAfter({
        "move 1 10 50",
        "press 1 right 10 50",
        "move 1 60 70",  // a drag moves the pointer as a move does
        "call drag 1 7 80 90",
        "release 1 right 80 90",
        "move 1 500 250",  // beyond the window: OpenGL has no raster position there
        "resize 1 400 300",
        "move 1 10 50",
    });
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[1].pointer, "10 150 \"10x50\"");
    EXPECT_EQ(frames[3].pointer, "60 130 \"60x70\"");
    EXPECT_EQ(frames[4].pointer, "80 110 \"80x90\"");
    EXPECT_EQ(frames[6].pointer, "invalid \"500x250\"");
    EXPECT_EQ(frames[8].pointer, "10 250 \"10x50\"");
}

TEST(Keymouse, KeyLineShowsTheLowByteAndStateTwoAsZero) {
    std::vector<Frame> frames = framesAfter({
        "call key 1 321 1",  // 321 = 256 + 65
        "call key 1 65 2", "call key 1 98 0", "call key 1 99 3", "key 1 a down",
        "key 1 Shift_L down", "key 1 b down", "key 1 b repeat", "key 1 b up",
        "key 1 \xc3\xa9 down",  // a Latin-1 key (e acute, named in UTF-8): its byte is drawn
    });
    ASSERT_EQ(frames.size(), 11u);
    const char *expected[] = {"key: A state:1",    "key: A state:0", "key: b state:1",
                              "key: c state:1",    "key: a state:1", "key: a state:1",
                              "key: B state:1",    "key: B state:1", "key: B state:0",
                              "key: \\xe9 state:1"};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(frames[i + 1].key, std::string("3 20 \"") + expected[i] + "\"") << i;
}

TEST(Keymouse, SystemKeyNamesForEveryCode) {
    const char *names[41] = {nullptr,  "F1",      "F2",      "F3",     "F4",     "F5",
                             "F6",     "F7",      "F8",      "F9",     "F10",    "F11",
                             "F12",    "LArrow",  "UArrow",  "RArrow", "DArrow", "PageUp",
                             "PageDn", "Home",    "End",     "Ins",    "Del",    "CapsLock",
                             "Shift",  "Control", "Command", "Esc",    "Tab",    "Back",
                             "Enter",  "Mult",    "Add",     "Sep",    "Sub",    "Dec",
                             "Div",    "NumLock", "Print",   "ScLock", "Pause"};
    std::vector<std::string> steps;
    for (int code = 1; code <= 40; ++code)
        steps.push_back("call syskey 1 " + std::to_string(code) + " " + std::to_string(code % 4));
    std::vector<Frame> frames = framesAfter(steps);
    ASSERT_EQ(frames.size(), 41u);
    for (int code = 1; code <= 40; ++code)
        EXPECT_EQ(frames[size_t(code)].systemKey, std::string("3 40 \"system key: ") + names[code] +
                                                      " state:" + (code % 4 == 2 ? "0" : "1") +
                                                      "\"");
}

TEST(Keymouse, ModifierFamiliesTellLeftFromRightThroughRealKeys) {
    struct Family {
        const char *left, *right, *leftName, *rightName, *plainName;
    } families[] = {
        {"Shift_L", "Shift_R", "LShift", "RShift", "Shift"},
        {"Control_L", "Control_R", "LControl", "RControl", "Control"},
        {"Super_L", "Super_R", "LCommand", "RCommand", "Command"},
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.plainName);
        std::string l = f.left, r = f.right;
        std::vector<Frame> frames = framesAfter({
            "key 1 " + l + " down",
            "key 1 " + l + " up",
            "key 1 " + r + " down",
            "key 1 " + l + " down",
            "key 1 " + l + " up",
            "key 1 " + r + " up",
        });
        ASSERT_EQ(frames.size(), 7u);
        const std::string expected[] = {
            std::string(f.leftName) + " state:1",   // left down
            std::string(f.plainName) + " state:0",  // left released: neither is down
            std::string(f.rightName) + " state:1",  // right down
            std::string(f.leftName) + " state:1",   // both down: the left one wins
            std::string(f.rightName) + " state:0",  // left released, right still down
            std::string(f.plainName) + " state:0",  // right released
        };
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(frames[i + 1].systemKey, "3 40 \"system key: " + expected[i] + "\"") << i;
    }
}

TEST(Keymouse, CodesWithoutANameLeaveTheNameAndSetTheState) {
    std::vector<Frame> frames = framesAfter({
        "call syskey 1 23 1",
        "call syskey 1 1 1",  // a shorter name replaces a longer one whole
        "call syskey 1 41 2",
        "call syskey 1 0 1",
        "call syskey 1 -1 2",
    });
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[1].systemKey, "3 40 \"system key: CapsLock state:1\"");
    EXPECT_EQ(frames[2].systemKey, "3 40 \"system key: F1 state:1\"");
    EXPECT_EQ(frames[3].systemKey, "3 40 \"system key: F1 state:0\"");
    EXPECT_EQ(frames[4].systemKey, "3 40 \"system key: F1 state:1\"");
    EXPECT_EQ(frames[5].systemKey, "3 40 \"system key: F1 state:0\"");
}

TEST(Keymouse, FrameRateLineAtFourFifthsOfTheWidthCountsTheLastSecond) {
    // Six frames in the first second of the script's clock (the first one
    // and five moves), then one more a second later.
    RunResult run = runKeymouse(
        "frames 1\nmove 1 1 1\nframes 1\nmove 1 2 2\nframes 1\nmove 1 3 3\nframes 1\n"
        "move 1 4 4\nframes 1\nresize 1 500 200\nframes 1\nwait 1000\nmove 1 5 5\nframes 1\n");
    std::vector<Frame> frames = framesOf(run);
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[5].fps, "400 20 \"fps:0\"");
    EXPECT_EQ(frames[6].fps, "400 20 \"fps:6\"");
    // The fixed lines stay at the left edge.
    EXPECT_EQ(frames[6].click.substr(0, 4), "3 1 ");
    EXPECT_EQ(frames[6].key.substr(0, 5), "3 20 ");
    EXPECT_EQ(frames[6].systemKey.substr(0, 5), "3 40 ");
}

TEST(Keymouse, RedrawingTheSameLinesRasterisesNoGlyph) {
    RunResult run = runKeymouse("frames 1\nmove 1 0 0\nframes 1\nmove 1 0 0\nframes 1\n");
    size_t drawsSeen = 0, rasterisedAfterFirstFrame = 0, rasterisedInFirstFrame = 0;
    for (const std::string &line : run.trace) {
        if (line.compare(0, 12, "zelDrawFont ") == 0) drawsSeen++;
        if (line.compare(0, 5, "font ") == 0)
            (drawsSeen > 5 ? rasterisedAfterFirstFrame : rasterisedInFirstFrame)++;
    }
    EXPECT_EQ(drawsSeen, 15u);
    EXPECT_GT(rasterisedInFirstFrame, 0u);
    EXPECT_EQ(rasterisedAfterFirstFrame, 0u);
}
