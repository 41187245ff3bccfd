// The strings and sizes a window hands to the window system: sizes and
// titles cut to the library's bounds (headless, read from the trace), and
// titles on a private Xvfb read back with xprop, from a program that calls
// no setlocale.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program_on_server.h"
#include "run.h"

using namespace zeltest;

namespace {

std::string probe() { return std::string(ZEL_BINARY_DIR) + "/tests/window_strings_probe"; }

std::string times(const std::string &text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Standard error of a run whose only lines are the cuts, said in debug builds.
std::string cutLines(const std::vector<std::string> &said) {
    std::string err;
#ifndef NDEBUG
    for (const std::string &line : said) err += "zel: " + line + "\n";
#else
    (void)said;
#endif
    return err;
}

// The title of the trace's `window` line.
std::string tracedTitle(const RunResult &run) {
    std::vector<std::string> made = traceLines(run, "window 1 \"");
    if (made.size() != 1) return "(" + std::to_string(made.size()) + " window lines)";
    const std::string &line = made[0];
    const size_t start = std::string("window 1 \"").size(), end = line.rfind("\" position ");
    return end == std::string::npos ? line : line.substr(start, end - start);
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// A side outside 1 to 16384, given to zelCreateWindowEx or as the size
// property, is taken to the nearer end and the cut is said.
TEST(WindowStrings, ASizeOutsideTheBoundIsCutAndSaid) {
    struct Case {
        bool property;
        const char *width, *height;
        const char *made;
        std::vector<std::string> cuts;  // "FUNCTION: what"
    } cases[] = {
        {false, "100000", "3", "window 1 16384 3",
         {"zelCreateWindowEx: the size 100000 x 3 is cut to 16384 x 3"}},
        {false, "0", "-7", "window 1 1 1", {"zelCreateWindowEx: the size 0 x -7 is cut to 1 x 1"}},
        {false, "16384", "1", "window 1 16384 1", {}},
        {true, "70000", "20", "window 1 16384 20",
         {"zelInitWindowProperty: the size 70000 x 20 is cut to 16384 x 20"}},
        {true, "-2147483648", "16385", "window 1 1 16384",
         {"zelInitWindowProperty: the size -2147483648 x 16385 is cut to 1 x 16384"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + (c.property ? " property" : ""));
        RunOptions options;
        options.environment = {{"PROBE_TITLE", "Sized"}, {"PROBE_WIDTH", c.width},
                               {"PROBE_HEIGHT", c.height}, {"PROBE_PROPERTY", c.property ? "1" : "0"}};
        RunResult run = runProgram(probe(), "frames 1\nkey 1 q down\n", options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lines(run.out), (std::vector<std::string>{c.made}));
        std::vector<std::string> traced;
        for (const std::string &cut : c.cuts) traced.push_back("cut " + cut);
        EXPECT_EQ(traceLines(run, "cut "), traced);
        EXPECT_EQ(run.err, cutLines(c.cuts));
    }
}

// A title longer than 4096 bytes is cut between two characters, at creation
// and by zelSetWindowTitle; a byte that starts no well-formed character
// becomes U+FFFD.
TEST(WindowStrings, ATitleIsCutBetweenCharactersAndMadeWellFormed) {
    const std::string han = "\xE8\xAA\x9E";  // 語, three bytes
    struct Case {
        std::string title, kept;
        std::string retitle;            // typed t sets it, when not empty
        std::vector<std::string> cuts;  // "FUNCTION: what"
    } cases[] = {
        {times(han, 2000), times(han, 1365), "",
         {"zelCreateWindowEx: the title of 6000 bytes is cut to its first 4095"}},
        {times("a", 4096), times("a", 4096), "", {}},
        {times("ab", 2049), times("ab", 2048), times("\xD0\xB6", 2049),
         {"zelCreateWindowEx: the title of 4098 bytes is cut to its first 4096",
          "zelSetWindowTitle: the title of 4098 bytes is cut to its first 4096"}},
        // A stray continuation byte, a lead without its continuation, a
        // surrogate's encoding (three bytes, none well-formed), a lead
        // above U+10FFFF.
        {"A\x80\xC3(B\xED\xA0\x80\xF5\x80", std::string("A") + kReplacement + kReplacement + "(B" +
                                                times(kReplacement, 5),
         "", {}},
        // Replacements count at their three bytes each.
        {"x" + times("\xFF", 1366), "x" + times(kReplacement, 1365), "",
         {"zelCreateWindowEx: the title of 1367 bytes is cut to its first 1366"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.substr(0, 12) + " (" + std::to_string(c.title.size()) + " bytes)");
        RunOptions options;
        options.environment = {{"PROBE_TITLE", c.title}, {"PROBE_RETITLE", c.retitle}};
        RunResult run = runProgram(
            probe(), std::string("frames 1\n") + (c.retitle.empty() ? "" : "key 1 t down\n") + "key 1 q down\n",
            options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> printed = {"window 1 200 100"};
        if (!c.retitle.empty()) printed.push_back("retitled 1");
        EXPECT_EQ(lines(run.out), printed);
        EXPECT_EQ(tracedTitle(run), c.kept);
        std::vector<std::string> traced;
        for (const std::string &cut : c.cuts) traced.push_back("cut " + cut);
        EXPECT_EQ(traceLines(run, "cut "), traced);
        EXPECT_EQ(run.err, cutLines(c.cuts));
    }
}

namespace {

// The probe on its own server under openbox, in the C locale.
struct TitleRun : ProgramOnServer {
    std::string window;  // its X window id

    bool start(const std::map<std::string, std::string> &environment) {
        RunOptions options;
        options.environment = environment;
        options.environment["LANG"] = "C";
        options.unset = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"};
        if (!startOnServer(probe(), options)) return false;
        return waitUntil([&] {
            window = runOnDisplay(server, "xdotool search --pid " +
                                              std::to_string(running.pid) + " 2>/dev/null");
            window = window.substr(0, window.find('\n'));
            return !window.empty() && printed("window 1 200 100");
        });
    }
    // The property as xprop prints it, read in a UTF-8 locale.
    std::string property(const std::string &name) const {
        return runOnDisplay(server, "LC_ALL=C.UTF-8 xprop -id " + window + " " + name);
    }
    // Waits until both title properties read so; false with what they read.
    bool titled(const std::string &utf8, const std::string &latin1) const {
        return waitUntil([&] {
            return property("_NET_WM_NAME") == "_NET_WM_NAME(UTF8_STRING) = \"" + utf8 + "\"\n" &&
                   property("WM_NAME") == "WM_NAME(STRING) = \"" + latin1 + "\"\n";
        });
    }
};

#define START(run, environment) \
    ASSERT_TRUE((run).start(environment)) << "Xvfb, openbox or the probe did not come up"

}  // namespace

// A title in Cyrillic, Chinese and Latin-1 reaches the server as UTF-8 in
// _NET_WM_NAME and as Latin-1 in WM_NAME ("?" for each character outside
// it), though the program never set a locale; so does a new title.
TEST(WindowStringsOnX, AUtf8TitleReachesTheServerWithoutSetlocale) {
    const std::string title = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "  // Привет
                              "\xE4\xB8\x96\xE7\x95\x8C \xC2\xB7 Caf\xC3\xA9";      // 世界 · Café
    const std::string retitle = "\xCE\xA9mega \xC3\x9F";                               // Ωmega ß
    TitleRun run;
    START(run, (std::map<std::string, std::string>{{"PROBE_TITLE", title}, {"PROBE_RETITLE", retitle}}));
    EXPECT_TRUE(run.titled(title, "?????? ?? \xC2\xB7 Caf\xC3\xA9"))
        << run.property("_NET_WM_NAME") << run.property("WM_NAME");
    run.skipToNow();
    runOnDisplay(run.server, "xdotool key --window " + run.window + " t");
    EXPECT_EQ(run.linesUntil("retitled 1"), (std::vector<std::string>{"retitled 1"}));
    EXPECT_TRUE(run.titled(retitle, "?mega \xC3\x9F"))
        << run.property("_NET_WM_NAME") << run.property("WM_NAME");
}

// Titles of 21 and 28 MB, far beyond one X request, are cut: the program
// lives on with the first 4096 bytes or fewer, and ends normally.
TEST(WindowStringsOnX, AHugeTitleIsCutAndTheProgramLivesOn) {
    const std::string han = "\xE8\xAA\x9E", zhe = "\xD0\xB6";
    TitleRun run;
    START(run, (std::map<std::string, std::string>{
                   {"PROBE_TITLE", han}, {"PROBE_RETITLE", zhe + zhe}, {"PROBE_REPEAT", "7000000"}}));
    EXPECT_TRUE(run.titled(times(han, 1365), times("?", 1365)))
        << run.property("_NET_WM_NAME").substr(0, 200);
    run.skipToNow();
    runOnDisplay(run.server, "xdotool key --window " + run.window + " t");
    EXPECT_EQ(run.linesUntil("retitled 1"), (std::vector<std::string>{"retitled 1"}));
    EXPECT_TRUE(run.titled(times(zhe, 2048), times("?", 2048)))
        << run.property("_NET_WM_NAME").substr(0, 200);
    runOnDisplay(run.server, "xdotool key --window " + run.window + " q");
    RunResult result = finishProgram(run.running);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, cutLines({"zelCreateWindowEx: the title of 21000000 bytes is cut to its first 4095",
                                    "zelSetWindowTitle: the title of 28000000 bytes is cut to its first 4096"}));
}
