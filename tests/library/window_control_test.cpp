// Window control, focus and pointer entry, and monitors, headless: the
// window-control probe played by scripts. Its console shows what each
// handler heard and what each query answered; the trace shows the calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

using namespace zeltest;

namespace {

std::string probe() { return std::string(ZEL_BINARY_DIR) + "/tests/window_control_probe"; }

// The probe's console after its two windows' first sizes, which every run
// prints first.
std::vector<std::string> consoleOf(const RunResult &run) {
    std::vector<std::string> all = lines(run.out);
    const std::vector<std::string> opening = {"reshape 1 240 160", "reshape 2 240 160"};
    EXPECT_GE(all.size(), opening.size());
    if (all.size() < opening.size()) return all;
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 2), opening);
    return std::vector<std::string>(all.begin() + 2, all.end());
}

RunResult play(const std::string &script, const RunOptions &options = RunOptions()) {
    RunResult run = runProgram(probe(), "frames 2\n" + script, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

}  // namespace

// Each change of focus or pointer entry is reported once, the state a
// window is in already not again; `call` passes any value through.
TEST(WindowControl, FocusAndEntryAreReportedOnceAChange) {
    RunResult run = play(
        "focus 1 in\nfocus 1 in\npointer 1 enter\npointer 1 enter\nfocus 1 out\nfocus 2 in\n"
        "pointer 1 leave\npointer 2 enter\npointer 2 leave\nfocus 2 out\nfocus 1 out\n"
        "call focus 2 7\ncall entry 1 0\n");
    EXPECT_EQ(consoleOf(run), (std::vector<std::string>{
                                  "focus 1 1", "entry 1 1", "focus 1 0", "focus 2 1", "entry 1 0",
                                  "entry 2 1", "entry 2 0", "focus 2 0", "focus 2 7", "entry 1 0"}));
    EXPECT_EQ(traceLines(run, "handler focus").size(), 5u);
    EXPECT_EQ(traceLines(run, "handler entry").size(), 5u);
}

// Size goes the way of a scripted resize (the reshape handler hears it at
// once), the position is kept, hiding keeps both, full screen takes the
// offscreen monitor and the standard window gives the size back.
TEST(WindowControl, SizePositionVisibilityAndFullScreenHeadless) {
    RunResult run = play(
        "key 2 q down\nkey 2 s down\nkey 2 q down\nkey 2 p down\nkey 2 t down\nkey 2 q down\n"
        "key 2 h down\nkey 2 h down\nkey 2 q down\nkey 2 v down\n"
        "key 2 f down\nkey 2 q down\nkey 2 F down\nkey 2 n down\nkey 2 q down\n");
    EXPECT_EQ(consoleOf(run),
              (std::vector<std::string>{
                  "place 1 200 150 240 160 framebuffer 240 160",
                  "reshape 1 300 200", "did s 1",
                  "place 1 200 150 300 200 framebuffer 300 200",
                  "did p 1", "did t 1",
                  "place 1 150 300 300 200 framebuffer 300 200",
                  "did h 1", "did h 1",
                  "place 1 150 300 300 200 framebuffer 300 200",
                  "did v 1",
                  "reshape 1 1024 768", "did f 1",
                  "place 1 150 300 1024 768 framebuffer 1024 768",
                  "did F 0",
                  "reshape 1 300 200", "did n 1",
                  "place 1 150 300 300 200 framebuffer 300 200"}))
        << run.err;
    // A second hide changes nothing, so the window's visibility is traced
    // once each way.
    EXPECT_EQ(traceLines(run, "visible "), (std::vector<std::string>{"visible 1 0", "visible 1 1"}));
    EXPECT_EQ(traceLines(run, "zelSetWindowTitle "),
              (std::vector<std::string>{"zelSetWindowTitle 1 1 \"Retitled\""}));
}

RunOptions watching() {
    RunOptions options;
    options.environment["PROBE_WATCH"] = "1";
    return options;
}

// Headless the position handler hears zelSetWindowPosition's move at once,
// after the window's creation; a move to where the window is already, and
// a resize, report nothing.
TEST(WindowControl, ThePositionHandlerHearsEachMoveOnce) {
    RunResult run = play("key 2 P down\nkey 2 P down\nkey 2 s down\n", watching());
    EXPECT_EQ(consoleOf(run), (std::vector<std::string>{"position 1 150 300", "did P 1",
                                                        "did P 1", "reshape 1 300 200",
                                                        "did s 1"}))
        << run.err;
    EXPECT_EQ(traceLines(run, "handler position"),
              (std::vector<std::string>{"handler position 1 150 300"}));
}

// Headless each state command reports the state it leaves, once: after the
// size it made, nothing for a state the window is in already; a restore
// does not leave full screen.
TEST(WindowControl, TheStateHandlerHearsEachChangeOnce) {
    RunResult run = play("key 2 z down\nkey 2 z down\nkey 2 i down\nkey 2 i down\n"
                         "key 2 r down\nkey 2 r down\nkey 2 u down\nkey 2 r down\n"
                         "key 2 i down\nkey 2 r down\nkey 2 n down\nkey 2 n down\n",
                         watching());
    EXPECT_EQ(consoleOf(run),
              (std::vector<std::string>{
                  "reshape 1 1024 768", "state 1 2", "did z 1", "did z 1",
                  "state 1 1", "did i 1", "did i 1",
                  "reshape 1 240 160", "state 1 0", "did r 1", "did r 1",
                  "reshape 1 1024 768", "state 1 3", "did u 1", "did r 1",
                  "state 1 1", "did i 1", "state 1 3", "did r 1",
                  "reshape 1 240 160", "state 1 0", "did n 1", "did n 1"}))
        << run.err;
    EXPECT_EQ(traceLines(run, "handler state").size(), 7u);
}

// The one headless monitor, and the calls that must be refused: bad
// monitor indexes, sizes outside 1 to 16384, null pointers, unknown windows.
TEST(WindowControl, TheHeadlessMonitorAndRefusedCalls) {
    RunResult run = play("key 2 m down\nkey 2 x down\nkey 2 q down\n");
    EXPECT_EQ(consoleOf(run),
              (std::vector<std::string>{
                  "monitors 1",
                  "monitor 0 0 0 1024 768 work 0 0 1024 768 scale 1 name offscreen",
                  "did x 0",
                  "place 1 200 150 240 160 framebuffer 240 160"}));
}
