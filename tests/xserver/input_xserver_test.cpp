// Real input at real windows: the input probe on a private X server under
// openbox, driven by xdotool. The first click into a window without the
// focus is the program's, a key held since before the program started is
// no press, and windows open with their client area where they were asked.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run.h"
#include "program_on_server.h"

using namespace zeltest;

namespace {

std::string inputProbe() { return std::string(ZEL_BINARY_DIR) + "/tests/input_probe"; }

// The probe on the server (started by START_SERVER).
struct ProbeRun : ProgramOnServer {
    void start() { startProgramOnServer(inputProbe(), RunOptions()); }
    // Both windows managed, and the focus on the newer one, "Input 2" (the
    // window manager gives a new window the focus).
    bool ready() const {
        return waitUntilManaged(server, "Input 1") && waitUntilManaged(server, "Input 2") &&
               waitUntil([&] { return focused() == "Input 2"; });
    }
};

#define START_SERVER(run)                                                   \
    do {                                                                    \
        (run).server = startXServer(true);                                  \
        ASSERT_FALSE((run).server.display.empty()) << "Xvfb did not start"; \
        ASSERT_GT((run).server.managerPid, 0) << "openbox did not start";   \
    } while (0)

}  // namespace

// The first thing that reaches a freshly opened window without the focus is
// a drag with the left button: the click that gives the window the focus
// is the program's press, and the motion and the release follow it.
TEST(RealInput, FirstDragIntoAWindowWithoutTheFocusReachesTheHandlers) {
    ProbeRun run;
    START_SERVER(run);
    run.start();
    ASSERT_TRUE(run.ready()) << "focus on \"" << run.focused() << "\"";
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(windowPlace(run.server, "Input 1", left, top, width, height));
    auto at = [&](int x, int y) { return std::to_string(left + x) + " " + std::to_string(top + y); };
    runOnDisplay(run.server, "xdotool mousemove " + at(40, 30) + " mousedown 1 mousemove " +
                                 at(100, 90) + " mouseup 1");
    ASSERT_TRUE(waitUntil([&] { return run.printed("click 1 1 1 100 90"); }))
        << readFile(run.out);
    EXPECT_EQ(run.lines(),
              (std::vector<std::string>{"click 1 0 1 40 30", "drag 1 1 100 90", "click 1 1 1 100 90"}));
    EXPECT_EQ(run.focused(), "Input 1");
}

// A key held down in the X server before the program starts: the server's
// auto-repeat of it, and SDL's own key-down for a held modifier, are no
// press the program saw, and so its release is none either. A key typed
// after it is reported as usual.
TEST(RealInput, KeyHeldSinceBeforeTheWindowOpenedIsNoPress) {
    for (const char *key : {"b", "Escape", "Shift_L"}) {  // xdotool's names
        SCOPED_TRACE(key);
        ProbeRun run;
        START_SERVER(run);
        runOnDisplay(run.server, std::string("xdotool keydown ") + key);
        run.start();
        ASSERT_TRUE(run.ready()) << "focus on \"" << run.focused() << "\"";
        // Held past the server's auto-repeat delay (660 ms), so that
        // repeated presses of it reach the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        runOnDisplay(run.server, std::string("xdotool keyup ") + key + " key c");
        ASSERT_TRUE(waitUntil([&] { return run.printed("key 2 99 2"); })) << readFile(run.out);
        EXPECT_EQ(run.lines(), (std::vector<std::string>{"key 2 99 1", "key 2 99 2"}));
    }
}

// Under a window manager the position asked for is the client area's, for
// a framed window as for one without a frame.
TEST(RealInput, ClientAreaOpensWhereItWasAsked) {
    ProbeRun run;
    START_SERVER(run);
    run.start();
    ASSERT_TRUE(run.ready());
    struct Case {
        const char *title;
        int left, top;
    } cases[] = {{"Input 1", 200, 150}, {"Input 2", 520, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(windowPlace(run.server, c.title, left, top, width, height));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(width, 240);
        EXPECT_EQ(height, 160);
    }
    // The framed one has its frame around that.
    std::string extents = runOnDisplay(run.server, "xprop -name 'Input 1' _NET_FRAME_EXTENTS");
    EXPECT_EQ(extents.find("= 0, 0, 0, 0"), std::string::npos) << extents;
}
