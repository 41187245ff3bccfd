// The cursor calls at a real window: the pointer probe on a private Xvfb
// under openbox, driven by xdotool. The cursor the X server shows is read
// back with cursor_image (XFIXES), the pointer's place with xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"
#include "program_on_server.h"

using namespace zeltest;

namespace {

// The X server's cursor, as cursor_image prints it.
struct CursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0, opaque = -1;
    std::string pixels;  // a hash of them
    bool operator==(const CursorImage &o) const {
        return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY &&
               opaque == o.opaque && pixels == o.pixels;
    }
    bool operator!=(const CursorImage &o) const { return !(*this == o); }
};

std::ostream &operator<<(std::ostream &out, const CursorImage &c) {
    return out << c.width << "x" << c.height << " hot " << c.hotX << "," << c.hotY << " opaque "
               << c.opaque << " " << c.pixels;
}

struct ProbeRun : ProgramOnServer {
    int left = 0, top = 0, width = 0, height = 0;  // the client area on the screen

    bool start() {
        RunOptions options;
        // No cursor themes: the X server's own cursor font. A theme's busy
        // cursor is animated, and while an animated cursor waits for its
        // first frame the server reports an empty picture in its place.
        options.environment["XCURSOR_PATH"] = std::string(ZEL_BINARY_DIR) + "/no-cursor-themes";
        return startOnServer(programPath("pointer_pad_probe"), options) &&
               waitUntilManaged(server, "Pointer") &&
               waitUntil([&] { return focused() == "Pointer"; }) &&
               windowPlace(server, "Pointer", left, top, width, height);
    }
    // A key into the probe window, and what it printed up to `until`.
    std::vector<std::string> type(const std::string &key, const std::string &until) {
        runOnDisplay(server, "xdotool key " + key);
        return linesUntil(until);
    }
    // Moves the pointer to client coordinates (x, y) and returns what the
    // probe printed up to its move there.
    std::vector<std::string> moveTo(int x, int y) {
        runOnDisplay(server, "xdotool mousemove " + std::to_string(left + x) + " " +
                                 std::to_string(top + y));
        return linesUntil("move 1 " + std::to_string(x) + " " + std::to_string(y));
    }
    // Moves the pointer to a place on the screen outside the window.
    void moveOff() { runOnDisplay(server, "xdotool mousemove 900 700"); }
    CursorImage cursor() const {
        std::string line = runOnDisplay(server, programPath("cursor_image"));
        CursorImage image;
        char hash[17] = {};
        if (std::sscanf(line.c_str(), "cursor %d %d %d %d %d %16s", &image.width, &image.height,
                        &image.hotX, &image.hotY, &image.opaque, hash) == 6)
            image.pixels = hash;
        return image;
    }
    // The pointer on the screen, as xdotool reports it.
    bool pointer(int &x, int &y) const {
        std::string place = runOnDisplay(server, "xdotool getmouselocation");
        return std::sscanf(place.c_str(), "x:%d y:%d", &x, &y) == 2;
    }
    bool pointerInClientArea() const {
        int x = -1, y = -1;
        return pointer(x, y) && x >= left && x < left + width && y >= top && y < top + height;
    }
};

#define START(run) ASSERT_TRUE((run).start()) << "Xvfb, openbox or the probe did not come up"

bool allMoves(const std::vector<std::string> &printed) {
    for (const std::string &line : printed)
        if (line.rfind("move 1 ", 0) != 0) return false;
    return true;
}

}  // namespace

// Each shape the probe steps through ('n') is the X server's cursor at once
// while the pointer is over the window: the distinct shapes give distinct
// pictures, hidden gives no visible pixel, and the arrow comes back after
// it. A shape set while the pointer is elsewhere shows when it comes back.
TEST(CursorOnX, ShapesReachTheServerCursor) {
    ProbeRun run;
    START(run);
    run.skipToNow();
    EXPECT_TRUE(allMoves(run.moveTo(160, 120)));
    const CursorImage arrow = run.cursor();
    EXPECT_GT(arrow.opaque, 0) << arrow;

    struct Step {
        int shape;
        bool ownPicture;  // none of the other shapes looks like it
    };
    // In the probe's order, after the arrow. The window system has no
    // busy-with-an-arrow of its own (X11's cursor font lacks one), so its
    // stand-in is not checked against the others.
    const Step steps[] = {{1, true},  {2, true},  {3, true},  {4, false}, {5, true},
                          {6, true},  {7, true},  {8, true},  {9, true},  {10, true},
                          {11, true}, {100, true}};
    std::vector<std::pair<int, CursorImage>> own{{0, arrow}};
    for (const Step &step : steps) {
        const std::string said = "shape " + std::to_string(step.shape) + " 1";
        EXPECT_EQ(run.type("n", said).back(), said);
        const CursorImage image = run.cursor();
        ASSERT_GE(image.opaque, 0) << "cursor_image failed at shape " << step.shape;
        if (step.shape == 100)
            EXPECT_EQ(image.opaque, 0) << image;
        else
            EXPECT_GT(image.opaque, 0) << "shape " << step.shape << ": " << image;
        if (!step.ownPicture) continue;
        for (const auto &other : own)
            EXPECT_NE(image, other.second) << "shapes " << step.shape << " and " << other.first;
        own.emplace_back(step.shape, image);
    }
    // After hidden, the arrow again, and shown.
    EXPECT_EQ(run.type("n", "shape 0 1").back(), "shape 0 1");
    EXPECT_EQ(run.cursor(), arrow);

    // The crosshair stays with the window: elsewhere the screen's own cursor,
    // back over the window the crosshair again.
    run.type("n n n", "shape 3 1");
    const CursorImage crosshair = run.cursor();
    EXPECT_NE(crosshair, arrow);
    run.moveOff();
    EXPECT_TRUE(waitUntil([&] { return run.cursor() != crosshair; }));
    EXPECT_TRUE(allMoves(run.moveTo(100, 50)));
    EXPECT_EQ(run.cursor(), crosshair);

    // Set while the pointer is off the window (the keys still go to it): the
    // new shape shows from when the pointer enters.
    run.moveOff();
    EXPECT_TRUE(waitUntil([&] { return run.cursor() != crosshair; }));
    const CursorImage outside = run.cursor();
    EXPECT_EQ(run.type("n n", "shape 5 1").back(), "shape 5 1");
    EXPECT_EQ(run.cursor(), outside);
    EXPECT_TRUE(allMoves(run.moveTo(110, 60)));
    const CursorImage diagonal = run.cursor();
    EXPECT_NE(diagonal, outside);
    EXPECT_NE(diagonal, crosshair);
    EXPECT_GT(diagonal.opaque, 0);
}

// A warp puts the X pointer at the client origin + (30, 40), and the move
// handler hears it there.
TEST(CursorOnX, WarpMovesTheServerPointer) {
    ProbeRun run;
    START(run);
    run.skipToNow();
    EXPECT_TRUE(allMoves(run.moveTo(200, 200)));
    EXPECT_EQ(run.type("w", "move 1 30 40"), (std::vector<std::string>{"warp 1", "move 1 30 40"}));
    int x = -1, y = -1;
    ASSERT_TRUE(run.pointer(x, y));
    EXPECT_EQ(x, run.left + 30);
    EXPECT_EQ(y, run.top + 40);
    // From off the window, too: the pointer comes into it. The window
    // system reports the pointer's leaving as a move to where it went, held
    // to the client area's edge, in its own time: the probe has printed it
    // before the warp is asked for, so that what the warp prints is the
    // warp's alone.
    run.moveOff();
    const std::string left = "move 1 " + std::to_string(std::min(900 - run.left, run.width - 1)) +
                             " " + std::to_string(std::min(700 - run.top, run.height - 1));
    EXPECT_EQ(run.linesUntil(left).back(), left);
    EXPECT_FALSE(run.pointerInClientArea());
    EXPECT_EQ(run.type("w", "move 1 30 40"), (std::vector<std::string>{"warp 1", "move 1 30 40"}));
    ASSERT_TRUE(run.pointer(x, y));
    EXPECT_EQ(x, run.left + 30);
    EXPECT_EQ(y, run.top + 40);
}

// Captured, the X server's relative motion (XTEST, which the server also
// reports as XInput2 raw motion) reaches the delta handler exactly, beyond
// the window's size too; the move handler hears nothing, the cursor is
// hidden and the pointer stays in the client area. Released, the pointer
// moves, shows and leaves as before.
TEST(CursorOnX, CapturedMotionArrivesAsDeltasOnly) {
    ProbeRun run;
    START(run);
    run.skipToNow();
    EXPECT_TRUE(allMoves(run.moveTo(160, 120)));
    const CursorImage arrow = run.cursor();
    EXPECT_EQ(run.type("c", "capture 1"), (std::vector<std::string>{"capture 1"}));
    EXPECT_EQ(run.cursor().opaque, 0);

    const int moves[][2] = {{10, 5}, {-3, 7}, {0, -1}, {2000, 1500}, {-5000, -4000}, {1, 0}};
    for (const auto &move : moves) {
        const std::string delta =
            "delta 1 " + std::to_string(move[0]) + " " + std::to_string(move[1]);
        runOnDisplay(run.server, "xdotool mousemove_relative -- " + std::to_string(move[0]) + " " +
                                     std::to_string(move[1]));
        EXPECT_EQ(run.linesUntil(delta), (std::vector<std::string>{delta}));
        EXPECT_TRUE(run.pointerInClientArea()) << delta;
    }
    // An absolute move does not take it out either.
    run.moveOff();
    EXPECT_EQ(run.type("u", "release 1"), (std::vector<std::string>{"release 1"}));
    EXPECT_TRUE(run.pointerInClientArea());

    // Released: places again, no deltas, the arrow shown, and the pointer
    // leaves the window when told.
    EXPECT_TRUE(allMoves(run.moveTo(100, 50)));
    EXPECT_EQ(run.cursor(), arrow);
    runOnDisplay(run.server, "xdotool mousemove_relative 4 3");
    EXPECT_EQ(run.linesUntil("move 1 104 53"), (std::vector<std::string>{"move 1 104 53"}));
    run.moveOff();
    int x = -1, y = -1;
    ASSERT_TRUE(run.pointer(x, y));
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 700);
}

