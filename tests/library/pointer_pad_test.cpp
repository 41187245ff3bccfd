// The cursor calls and gamepads, headless: the pointer probe driven by
// scripts. Pads are SDL virtual joysticks that `gamepad` lines plug in, so
// their input walks the window system's game-controller path to the
// program's handler; the captured pointer's movements reach the delta
// handler and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

using namespace zeltest;

namespace {

std::string probe() { return programPath("pointer_pad_probe"); }

std::vector<std::string> outputLines(const RunResult &result) { return lines(result.out); }

}  // namespace

// Buttons and axes of two pads, each event followed by the state the
// probe reads in its handler; unplugging recentres what was off rest, then
// the pad is gone and its id answers nothing.
TEST(Gamepads, VirtualPadsReachTheHandlerAndTheState) {
    RunResult result = runProgram(probe(), "frames 1\n"
                                           "gamepad attach\n"
                                           "gamepad 1 button a down\n"
                                           "gamepad 1 button a down\n"  // no change: no event
                                           "gamepad 1 button dpright down\n"
                                           "gamepad 1 button a up\n"
                                           "gamepad 1 axis leftx -16000\n"
                                           "gamepad 1 axis righttrigger 32767\n"
                                           "gamepad attach\n"
                                           "gamepad 2 axis lefty 5\n"
                                           "gamepad 1 detach\n"
                                           "gamepad 1 button b down\n"  // gone: nothing
                                           "frames 1\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string pad = " \"Zel virtual pad\"";
    EXPECT_EQ(outputLines(result),
              (std::vector<std::string>{
                  "gamepad 1 1 0 0", "state 1 1 0 0 0 0 0 0 0" + pad,
                  "gamepad 1 3 0 1", "state 1 1 1 0 0 0 0 0 0" + pad,
                  "gamepad 1 3 14 1", "state 1 1 16385 0 0 0 0 0 0" + pad,
                  "gamepad 1 4 0 0", "state 1 1 16384 0 0 0 0 0 0" + pad,
                  "gamepad 1 5 0 -16000", "state 1 1 16384 -16000 0 0 0 0 0" + pad,
                  "gamepad 1 5 5 32767", "state 1 1 16384 -16000 0 0 0 0 32767" + pad,
                  "gamepad 2 1 0 0", "state 1 1 0 0 0 0 0 0 0" + pad,
                  "gamepad 2 5 1 5", "state 1 1 0 0 5 0 0 0 0" + pad,
                  // Unplugged: SDL brings the axes, then the buttons, back
                  // to rest first.
                  "gamepad 1 5 0 0", "state 1 1 16384 0 0 0 0 0 32767" + pad,
                  "gamepad 1 5 5 0", "state 1 1 16384 0 0 0 0 0 0" + pad,
                  "gamepad 1 4 14 0", "state 1 1 0 0 0 0 0 0 0" + pad,
                  "gamepad 1 2 0 0", "state 0 0 0 0 0 0 0 0 0 \"\""}));
    int noted = 0;
    for (const std::string &line : result.trace)
        noted += line == "script line 12: no such pad is attached" ? 1 : 0;
    EXPECT_EQ(noted, 1);
}

// A captured pointer's movements reach the delta handler only (a scripted
// `move` reaches nothing then); a warp is
// refused while captured and afterwards comes back as a move to the place;
// movements of a pointer that is not captured reach nothing.
TEST(Pointer, CapturedMotionArrivesAsDeltasAndWarpsAsMoves) {
    RunResult result = runProgram(probe(), "frames 1\n"
                                           "delta 1 3 3\n"
                                           "key 1 c down\n"
                                           "delta 1 5 -3\n"
                                           "move 1 60 60\n"
                                           "key 1 w down\n"
                                           "frames 1\n"
                                           "key 1 u down\n"
                                           "delta 1 7 7\n"
                                           "key 1 w down\n"
                                           "frames 1\n"
                                           "call delta 1 -9 9\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(outputLines(result),
              (std::vector<std::string>{"capture 1", "delta 1 5 -3", "warp 0", "release 1",
                                        "warp 1", "move 1 30 40", "delta 1 -9 9"}));
}

// Every shape code is taken headless too; the trace shows each call.
TEST(Pointer, EveryCursorShapeIsTakenAndTraced) {
    std::string script = "frames 1\n";
    for (int i = 0; i < 14; ++i) script += "key 1 n down\n";
    RunResult result = runProgram(probe(), script);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected;
    for (int shape : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100, 0, 1})
        expected.push_back("shape " + std::to_string(shape) + " 1");
    EXPECT_EQ(outputLines(result), expected);
    int traced = 0;
    for (const std::string &line : result.trace) traced += line == "zelSetCursor 1 1 100" ? 1 : 0;
    EXPECT_EQ(traced, 1);
}
