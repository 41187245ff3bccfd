// Typed text, dropped files, the clipboard, the library's clock and idle
// work, headless: scripts played at the probes (text_probe, clock_probe)
// and the calls made in process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "run.h"
#include "zel.h"

using namespace zeltest;

namespace {

std::string probe(const char *name) { return std::string(ZEL_BINARY_DIR) + "/tests/" + name; }

std::vector<std::string> linesStartingWith(const std::string &text, const std::string &prefix) {
    std::vector<std::string> found;
    for (const std::string &line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

}  // namespace

// The `text` verb reaches the text handler alone and the `key` verb the
// keyboard handler alone, each with what was written (quoting undone);
// `drop` gives the drop handler the path.
TEST(TextInput, ScriptedTextKeysAndDropsReachTheirHandlers) {
    RunResult run = runProgram(probe("text_probe"),
                               "frames 1\n"
                               "text 1 \"\xC3\xA9\"\n"
                               "text 1 \"\xD0\xB6\xE2\x82\xAC\"\n"
                               "text 1 \"a \\\"quoted\\\" \\\\ word\"\n"
                               "key 1 \xC3\xA9 down\n"
                               "key 1 \xC3\xA9 up\n"
                               "drop 1 \"/tmp/some file.png\"\n"
                               "drop 1 \"/tmp/\xFF bytes\"\n"
                               "text 2 \"nowhere\"\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{
                                  "text 1 \xC3\xA9",
                                  "text 1 \xD0\xB6\xE2\x82\xAC",
                                  "text 1 a \"quoted\" \\ word",
                                  "key 1 233 1",
                                  "key 1 233 2",
                                  "drop 1 /tmp/some file.png",
                                  "drop 1 /tmp/\xFF bytes",
                              }));
    EXPECT_EQ(traceLines(run, "handler text"),
              (std::vector<std::string>{"handler text 1 \"\xC3\xA9\"",
                                        "handler text 1 \"\xD0\xB6\xE2\x82\xAC\"",
                                        "handler text 1 \"a \\\"quoted\\\" \\\\ word\""}));
}

// The script's `clipboard` line plays another program's copy; the program
// reads it through a small buffer (cut before the character that does not
// fit) and whole, then copies its own text and reads that back.
TEST(TextInput, ClipboardOfAScriptedRunIsTheLibrarysOwn) {
    RunResult run = runProgram(probe("text_probe"),
                               "frames 1\n"
                               "key 1 v down\n"
                               "clipboard \"\xD0\xB6\xE2\x82\xAC text\"\n"
                               "key 1 v down\n"
                               "clipboard \"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\"\n"
                               "key 1 v down\n"
                               "key 1 c down\n"
                               "key 1 v down\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesStartingWith(run.out, "clipboard"),
              (std::vector<std::string>{
                  "clipboard 1  | ",
                  "clipboard 11 \xD0\xB6\xE2\x82\xAC t | \xD0\xB6\xE2\x82\xAC text",
                  // 7 bytes hold two euro signs of three bytes, not a third.
                  "clipboard 10 \xE2\x82\xAC\xE2\x82\xAC | \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
                  "clipboard 5 c\xE2\x82\xAC | c\xE2\x82\xAC",
              }));
}

// The clock of a scripted run is virtual: it starts at 0, stands still
// while nothing waits, and a `wait 1500` moves it by exactly 1500.
TEST(Clock, ScriptedRunReadsVirtualTime) {
    RunResult run = runProgram(probe("clock_probe"), "frames 1\nkey 1 t down\nwait 1500\nkey 1 t down\n"
                                                     "wait 1\nkey 1 t down\n",
                               [] {
                                   RunOptions options;
                                   options.arguments = {"0"};
                                   return options;
                               }());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesStartingWith(run.out, "time"),
              (std::vector<std::string>{"time 0", "time 1500", "time 1501"}));
}

// An idle handler that asks for a redisplay every time is called once in
// each empty turn: one call before each frame, the same in every run. Once
// it removes itself (a null handler) it is called no more, and `frames`
// gives up when nothing is left to draw.
TEST(Idle, ScriptedIdleCallsComeOnePerEmptyTurn) {
    RunOptions options;
    options.arguments = {"5"};
    for (int run = 0; run < 2; ++run) {
        RunResult result = runProgram(probe("clock_probe"), "frames 20\n", options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(lines(result.out),
                  (std::vector<std::string>{"display 1 idle 0 time 0", "display 2 idle 1 time 0",
                                            "display 3 idle 2 time 0", "display 4 idle 3 time 0",
                                            "display 5 idle 4 time 0", "display 6 idle 5 time 0",
                                            "closed idle 5"}));
        EXPECT_EQ(traceLines(result, "handler idle").size(), 5u);
    }
}

namespace {

// In process, headless, without a script: the real loop and clock.
class Calls : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("ZEL_HEADLESS", "1", 1);
        ASSERT_EQ(zelInitContext(&context), 1);
    }
    void TearDown() override { zelFreeContext(&context); }
    ZelContext context = 0;
};

int idleCalls = 0;
void countIdleThenClose(ZelContext context) {
    if (++idleCalls == 100) zelDestroyWindow(context, 1);
}

std::string clipboard(ZelContext context, int32_t size, int32_t &result) {
    std::vector<char> buffer(size_t(size > 0 ? size : 1), '#');
    result = zelGetClipboardText(context, size > 0 ? buffer.data() : nullptr, size);
    return size > 0 ? std::string(buffer.data()) : std::string();
}

}  // namespace

// With an idle handler the loop does not sleep when nothing happens: the
// handler is called again and again until it closes the window.
TEST_F(Calls, IdleHandlerRunsTheLoopWithoutEvents) {
    ASSERT_EQ(zelCreateWindowEx(context, "idle", 0, 0, 16, 16), 1);
    idleCalls = 0;
    EXPECT_EQ(zelIdleCallback(context, countIdleThenClose), 1);
    EXPECT_EQ(zelMainLoop(context), 1);
    EXPECT_EQ(idleCalls, 100);
}

// The real clock moves forward with real time.
TEST_F(Calls, ClockIsRealTimeWithoutAScript) {
    double before = -1, after = -1;
    ASSERT_EQ(zelGetTime(context, &before), 1);
    EXPECT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(zelGetTime(context, &after), 1);
    EXPECT_GE(after - before, 20.0);
}

// Headless the clipboard is the library's: the text comes back whole, or
// cut between characters to fit the buffer, and the size it needs.
TEST_F(Calls, ClipboardTextFitsTheBufferBetweenCharacters) {
    const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 + 2 + 3 + 4 bytes
    ASSERT_EQ(zelSetClipboardText(context, text), 1);
    struct Case {
        int32_t size;
        const char *expected;
    } cases[] = {
        {1, ""},
        {2, "a"},
        {3, "a"},
        {4, "a\xC3\xA9"},
        {6, "a\xC3\xA9"},
        {7, "a\xC3\xA9\xE2\x82\xAC"},
        {10, "a\xC3\xA9\xE2\x82\xAC"},
        {11, text},
        {64, text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        int32_t result = 0;
        EXPECT_EQ(clipboard(context, c.size, result), c.expected);
        EXPECT_EQ(result, 11);
    }
    int32_t result = 0;
    clipboard(context, 0, result);
    EXPECT_EQ(result, 11) << "a null buffer of size 0 asks for the size";
    ASSERT_EQ(zelSetClipboardText(context, ""), 1);
    EXPECT_EQ(clipboard(context, 4, result), "");
    EXPECT_EQ(result, 1);
}

// The clipboard holds at most 256 MiB: one byte more is refused with one
// line and leaves the clipboard as it was; the limit itself is taken whole.
TEST_F(Calls, ClipboardTakesTextsUpTo256MiB) {
    const size_t limit = size_t(256) << 20;
    std::string text(limit + 1, 'x');
    ASSERT_EQ(zelSetClipboardText(context, "kept"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zelSetClipboardText(context, text.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zel: zelSetClipboardText failed: the text is longer than 256 MiB\n");
    EXPECT_EQ(zelGetClipboardText(context, nullptr, 0), 5);
    text.pop_back();
    EXPECT_EQ(zelSetClipboardText(context, text.c_str()), 1);
    text = std::string();
    EXPECT_EQ(zelGetClipboardText(context, nullptr, 0), int32_t(limit + 1));
    EXPECT_EQ(zelSetClipboardText(context, ""), 1);
}

// Calls that do nothing: they return 0 and change nothing.
TEST_F(Calls, BadTextClipboardClockAndHandlerCallsAreRefused) {
    ASSERT_EQ(zelSetClipboardText(context, "kept"), 1);
    for (const char *bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xE2\x82"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(zelSetClipboardText(context, bad), 0);
    }
    EXPECT_EQ(zelSetClipboardText(context, nullptr), 0);
    char buffer[8] = "";
    EXPECT_EQ(zelGetClipboardText(context, nullptr, 8), 0);
    EXPECT_EQ(zelGetClipboardText(context, buffer, -1), 0);
    EXPECT_EQ(zelGetClipboardText(context, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "kept");
    double time = -7;
    EXPECT_EQ(zelGetTime(context, nullptr), 0);
    const ZelContext unknown = context + 1000;
    EXPECT_EQ(zelGetTime(unknown, &time), 0);
    EXPECT_EQ(time, -7);
    EXPECT_EQ(zelSetClipboardText(unknown, "x"), 0);
    EXPECT_EQ(zelGetClipboardText(unknown, buffer, sizeof buffer), 0);
    EXPECT_EQ(zelTextCallback(unknown, nullptr), 0);
    EXPECT_EQ(zelDropCallback(unknown, nullptr), 0);
    EXPECT_EQ(zelIdleCallback(unknown, nullptr), 0);
    EXPECT_EQ(zelTextCallback(context, nullptr), 1);
    EXPECT_EQ(zelDropCallback(context, nullptr), 1);
    EXPECT_EQ(zelIdleCallback(context, nullptr), 1);
}
