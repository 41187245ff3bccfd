// A program whose X server goes away under it stops at once with one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

TEST(DisplayLoss, ProgramStopsPromptlyWithOneLine) {
    XServer server = startXServer(false);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    RunOptions options;
    options.headless = false;
    options.trace = false;
    options.timeoutSeconds = 10;
    options.environment["DISPLAY"] = server.display;
    RunningProgram running = startProgram(programPath("template"), "", options);
    // Let the window open and the loop settle into its wait.
    bool appeared = waitUntil([&] {
        return !runOnDisplay(server, "xdotool search --name '^Basic Template$' 2>/dev/null").empty();
    });
    if (!appeared) {
        stopProgram(running);
        stopXServer(server);
        FAIL() << "the window did not appear";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto killed = std::chrono::steady_clock::now();
    const std::string display = server.display;
    stopXServer(server);
    RunResult run = finishProgram(running);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_FALSE(run.timedOut);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(run.exitCode, 1) << "losing the display is a failure, not a normal end";
    // The library's own line, whatever the last read of the connection
    // returned (Xlib's default says it in one line or in two).
    EXPECT_EQ(lines(run.err),
              std::vector<std::string>{"zel: lost the connection to the X server on display " +
                                       display})
        << run.err;
}
