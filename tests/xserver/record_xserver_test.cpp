// ZEL_RECORD: the real input of a session in a real window comes out as a
// script, and that script plays the session again headless.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

TEST(Record, RealInputBecomesAScriptThatReplays) {
    XServer server = startXServer(true);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";
    RunOptions options;
    options.headless = false;
    options.timeoutSeconds = 30;
    options.environment["DISPLAY"] = server.display;
    options.environment["ZEL_RECORD"] = "recorded.zel";
    RunningProgram running = startProgram(programPath("probe"), "", options);
    std::string id = runOnDisplay(server, "xdotool search --sync --onlyvisible --name '^Probe$' | head -n 1");
    ASSERT_FALSE(id.empty());
    id.erase(id.find_last_not_of("\n") + 1);
    // The pointer into the window, a click, a typed letter, then the
    // window manager's close request.
    runOnDisplay(server, "xdotool mousemove --window " + id + " 30 40 sleep 0.2 click 1 sleep 0.2 "
                         "key --window " + id + " a sleep 0.3");
    runOnDisplay(server, "wmctrl -i -c " + id);
    RunResult run = finishProgram(running);
    stopXServer(server);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> recorded = lines(readFile(run.dir + "/recorded.zel"));
    auto has = [&](const std::string &line) {
        return std::find(recorded.begin(), recorded.end(), line) != recorded.end();
    };
    EXPECT_TRUE(has("move 1 30 40")) << readFile(run.dir + "/recorded.zel");
    EXPECT_TRUE(has("press 1 left 30 40"));
    EXPECT_TRUE(has("release 1 left 30 40"));
    EXPECT_TRUE(has("key 1 a down"));
    EXPECT_TRUE(has("key 1 a up"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), "close 1");

    // Played again headless, the session reaches the same end.
    RunResult replay = runProgram(programPath("probe"), readFile(run.dir + "/recorded.zel"));
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    std::vector<std::string> out = lines(replay.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3], "create 1 0");
}
