// The keymouse program in a real window on a private X server: a pointer
// moved and keys pressed by xdotool reach the status lines, and the console
// reports the server's real pointer device.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

// Waits up to `seconds` for a line of the trace file that contains `text`.
bool traceShows(const std::string &path, const std::string &text, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(KeymouseOnX, PointerAndKeysFromTheServerShowInTheLines) {
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb could not start";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";
    RunOptions options;
    options.headless = false;  // with an empty script: no script, input from the server
    options.timeoutSeconds = 40;
    options.environment = {{"DISPLAY", server.display}};
    RunningProgram running = startProgram(programPath("keymouse"), "", options);
    const std::string tracePath = running.result.dir + "/trace.txt";

    std::string window = runOnDisplay(
        server, "timeout 20 xdotool search --sync --onlyvisible --name 'Key Mouse Demo'");
    window = window.substr(0, window.find('\n'));
    EXPECT_FALSE(window.empty()) << "the window never appeared";
    bool drawn = traceShows(tracePath, "zelDrawFont 1 1 3 1 ", 20);
    EXPECT_TRUE(drawn) << "no frame was drawn";
    if (!window.empty() && drawn) {
        runOnDisplay(server, "xdotool mousemove --window " + window + " 30 40");
        // 200 pixels high: the line sits at 200 - 40.
        EXPECT_TRUE(traceShows(tracePath, "zelDrawFont 1 1 30 160 \"30x40\"", 20))
            << readFile(tracePath).substr(0, 4000);
        // Real keys: the right Shift, asked of the window system while it is
        // held, and a letter typed with it. Keycodes, not keysyms: for a
        // keysym xdotool may hold its own Shift. 62 is the right Shift, 56
        // the letter b.
        EXPECT_TRUE(activateWindow(server, window)) << "the window was never activated";
        runOnDisplay(server, "xdotool keydown 62");
        EXPECT_TRUE(traceShows(tracePath, "\"system key: RShift state:1\"", 20));
        runOnDisplay(server, "xdotool keydown 56");
        EXPECT_TRUE(traceShows(tracePath, "\"key: B state:1\"", 20));
        runOnDisplay(server, "xdotool keyup 56 keyup 62");
        EXPECT_TRUE(traceShows(tracePath, "\"key: B state:0\"", 20));
        EXPECT_TRUE(traceShows(tracePath, "\"system key: Shift state:0\"", 20));
        // The window manager's close key asks the program to close.
        EXPECT_TRUE(activateWindow(server, window)) << "the window was never activated";
        runOnDisplay(server, "xdotool key alt+F4");
    }
    RunResult run = finishProgram(running);
    stopXServer(server);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Xvfb's one pointer device besides the XTEST ones: three buttons, no wheel.
    EXPECT_EQ(run.out, "Mouse supports 3 buttons.\n");
}
