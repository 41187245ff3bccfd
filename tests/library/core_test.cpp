// The library's dispatch rules and its handling of bad calls, seen through
// a probe program that prints every handler call it receives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "run.h"

using namespace zeltest;

namespace {

RunResult probe(const std::string &mode, const std::string &script) {
    RunOptions options;
    options.environment["PROBE_MODE"] = mode;
    options.timeoutSeconds = 30;
    return runProgram(programPath("probe"), script, options);
}

}  // namespace

TEST(Dispatch, HandlerOrderForEachMode) {
    struct Case {
        const char *mode;
        const char *script;
        std::vector<std::string> out;
    } cases[] = {
        // Handlers registered after the window: its creation event still
        // comes first, then its first size, then its first display.
        {"late", "frames 1\nclose 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "create 1 0", "loop 1", "freed 0"}},
        {"early", "frames 1\nclose 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "create 1 0", "loop 1", "freed 0"}},
        // Three requests made inside one display merge into one more call.
        {"multi-post", "frames 5\nclose 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "display 1", "create 1 0", "loop 1",
          "freed 0"}},
        // Registering again replaces the handler.
        {"replace", "frames 1\nclose 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "replaced display 1", "create 1 0", "loop 1",
          "freed 0"}},
        // A window destroyed in its own creation handler gets nothing more.
        {"destroy-in-create", "frames 1\n", {"window 1", "create 1 1", "loop 1", "freed 0"}},
        // A close request only asks: the window stays until destroyed.
        {"ignore-close", "frames 1\nclose 1\ncall display 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "create 1 0", "display 1",
          "create 1 0", "loop 1", "freed 0"}},
        // A break from a handler returns from the loop with the window open;
        // freeing the context then releases it.
        {"break", "frames 1\ncall display 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "display 1", "loop 1", "freed 0"}},
        // A repeating timer on virtual time: each tick brings one frame.
        {"timer", "frames 3\nclose 1\n",
         {"window 1", "create 1 1", "reshape 1 120 90", "display 1", "timer 7", "display 1", "timer 7",
          "display 1", "create 1 0", "loop 1", "freed 0"}},
    };
    for (const Case &c : cases) {
        RunResult run = probe(c.mode, c.script);
        EXPECT_EQ(run.exitCode, 0) << c.mode << ": " << run.err;
        EXPECT_EQ(lines(run.out), c.out) << c.mode << "\n" << run.out;
    }
}

TEST(Dispatch, ScriptEndingWithAWindowThatStaysOpenLeavesTheLoop) {
    RunResult run = probe("ignore-close", "frames 1\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
              "zel: the script has ended and 1 window is still open; leaving the event loop\n");
}

TEST(BadCalls, AreIgnoredWithoutHarm) {
    RunResult run = probe("bad-calls", "frames 1\nclose 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{"window 1", "bad: 0 0 0 0 0 0 0", "create 1 1",
                                                         "display 1", "create 1 0", "loop 1", "freed 0"}));
}

TEST(BadCalls, FreeBeforeTheLoopReleasesTheWindowAndLaterCallsAreIgnored) {
    RunResult run = probe("free-before-loop", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{"window 1", "after free: 0 0 0 0"}));
}

TEST(NoDisplay, OneLineOnStandardErrorAndExitZero) {
    RunOptions options;
    options.headless = false;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "ZEL_HEADLESS", "SDL_VIDEODRIVER"};
    RunResult run = runProgram(programPath("template"), "frames 1\n", options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err,
              "zel: cannot open a window: no display could be opened (DISPLAY is not set); run "
              "with ZEL_HEADLESS=1 to draw offscreen\n");
}

TEST(Script, MalformedLineStopsTheRunBeforeAnythingPlays) {
    struct Case {
        const char *script;
        const char *message;
    } cases[] = {
        {"frames 1\nfly 1 2\n", "zel: script script.zel line 2: unknown verb 'fly': fly 1 2\n"},
        {"# comment\n\nmove 1 10\n", "zel: script script.zel line 3: expects a window and x y: move 1 10\n"},
        {"key 1 Hyper_Q down\n", "zel: script script.zel line 1: unknown key name 'Hyper_Q': key 1 Hyper_Q down\n"},
        {"press 1 left 5 x\n", "zel: script script.zel line 1: expects a window, a button and x y: press 1 left 5 x\n"},
        {"frames -1\n", "zel: script script.zel line 1: the frame count must be from 0 to 100000: frames -1\n"},
        // A turn of the wheel too large to negate, and one that would call
        // the handler for minutes.
        {"wheel 1 -2147483648 5 5\n",
         "zel: script script.zel line 1: the wheel steps must be from -100 to 100: wheel 1 -2147483648 5 5\n"},
        {"frames 1\nwheel 1 2000000000 5 5\n",
         "zel: script script.zel line 2: the wheel steps must be from -100 to 100: wheel 1 2000000000 5 5\n"},
        {"wait 2147483647\n", "zel: script script.zel line 1: the wait must be from 0 to 60000: wait 2147483647\n"},
    };
    for (const Case &c : cases) {
        RunResult run = runProgram(programPath("probe"), c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "") << "nothing may run: " << c.script;
    }
}

TEST(Script, LinesOfOtherWhitespaceAreBlank) {
    for (const char *blank : {"\f", "\v", "\r", " \f\v\r\t"}) {
        RunResult run = probe("", std::string("frames 1\n") + blank + "\nclose 1\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(lines(run.out), (std::vector<std::string>{"window 1", "create 1 1", "reshape 1 120 90",
                                                             "display 1", "create 1 0", "loop 1",
                                                             "freed 0"}));
    }
}

// A script that is not a regular file, or too large, is refused at once
// with one line naming it; nothing runs.
TEST(Script, FileThatCannotBeAScriptIsRefused) {
    std::string pattern = ::testing::TempDir() + "zel-fifo.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string fifo = pattern + "/script.zel";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, message;
    } cases[] = {
        {".", "zel: script .: is a directory\n"},
        {fifo, "zel: script " + fifo + ": not a regular file\n"},
        {"/dev/zero", "zel: script /dev/zero: not a regular file\n"},
        {"missing.zel", "zel: script missing.zel: no such file\n"},
        {"big.zel", "zel: script big.zel: larger than 16777216 bytes\n"},
    };
    for (const Case &c : cases) {
        RunOptions options;
        options.timeoutSeconds = 30;
        options.environment["ZEL_SCRIPT"] = c.path;
        options.files["big.zel"] = std::string((16 << 20) + 1, '\n');
        RunResult run = runProgram(programPath("probe"), "", options);
        EXPECT_EQ(run.exitCode, 2) << c.path;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "") << c.path;
    }
    unlink(fifo.c_str());
    rmdir(pattern.c_str());
}

// A capture that cannot be written ends the run with one line and status 2,
// and libpng prints nothing of its own.
TEST(Script, FailedCaptureEndsTheRun) {
    struct Case {
        const char *program, *script, *message;
    } cases[] = {
        {"probe", "frames 1\ncapture 1 nodir/shot.png\nclose 1\n",
         "zel: script script.zel line 2: capture failed: nodir/shot.png: no such directory: "
         "capture 1 nodir/shot.png\n"},
        // A device is refused before anything is written.
        {"template", "frames 1\ncapture 1 /dev/full\nclose 1\n",
         "zel: script script.zel line 2: capture failed: /dev/full: not a regular file: "
         "capture 1 /dev/full\n"},
        {"probe", "frames 1\ncapture 2 shot.png\n",
         "zel: script script.zel line 2: capture failed: window 2 is not open: capture 2 shot.png\n"},
    };
    for (const Case &c : cases) {
        RunResult run = runProgram(programPath(c.program), c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fileExists(run.dir + "/shot.png"));
    }
}

TEST(Windows, AreRgbaDoubleBufferedWithADeepDepthBufferAndACompatibilityContext) {
    RunResult run = runProgram(programPath("template"), "frames 1\n");
    auto windows = traceLines(run, "format 1 ");
    ASSERT_EQ(windows.size(), 1u);
    int width = 0, height = 0, r = 0, g = 0, b = 0, a = 0, depth = 0, doubleBuffer = 0;
    ASSERT_EQ(std::sscanf(windows[0].c_str(), "format 1 %dx%d rgba %d %d %d %d depth %d double %d",
                          &width, &height, &r, &g, &b, &a, &depth, &doubleBuffer),
              8)
        << windows[0];
    EXPECT_EQ(width, 250);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(a, 8);
    EXPECT_GE(depth, 24);
    // Headless windows draw into offscreen surfaces, which have a single
    // buffer; real windows are double-buffered (the real-window test checks).
    EXPECT_EQ(doubleBuffer, 0);
    // A core profile would report no legacy version string with immediate mode;
    // the compatibility context names no "Core" in its version.
    EXPECT_EQ(windows[0].find("Core"), std::string::npos) << windows[0];
}

// A trace or a recording whose file refuses writes says so once; the run
// goes on as it would without it.
TEST(HarnessOutput, AFileThatRefusesWritesIsReportedOnce) {
    for (const char *variable : {"ZEL_TRACE", "ZEL_RECORD"}) {
        SCOPED_TRACE(variable);
        RunOptions options;
        options.environment[variable] = "/dev/full";
        options.timeoutSeconds = 30;
        RunResult run = runProgram(programPath("template"), "frames 3\nclose 1\n", options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("zel: ") + variable +
                               "=/dev/full cannot be written: No space left on device; nothing "
                               "more goes to it\n");
    }
}

// A trace that reaches the process's file-size limit ends there with one
// line; the limit's signal does not end the program.
TEST(HarnessOutput, ATraceOverTheFileSizeLimitEndsWithAReason) {
    RunOptions options;
    options.fileSizeLimit = 3000;  // a few frame lines
    options.timeoutSeconds = 30;
    std::string script = "frames 1\n";  // each resize draws a frame: 20 frame lines
    for (int i = 1; i <= 20; ++i)
        script += "resize 1 " + std::to_string(200 + i) + " 300\nframes 1\n";
    RunResult run = runProgram(programPath("template"), script + "close 1\n", options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zel: ZEL_TRACE=trace.txt cannot be written: File too large; nothing more goes to "
              "it\n");
    struct stat info;
    ASSERT_EQ(stat((run.dir + "/trace.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3000);
}

// A capture that cannot be written whole leaves the file that was there
// as it was, says why, and ends the run.
TEST(HarnessOutput, AFailedCaptureLeavesTheOldFile) {
    const std::string old = "an older capture";
    struct Case {
        const char *name;
        long long fileSizeLimit;  // below the PNG's size, above the message's
        bool fifo;
        const char *reason;
    } cases[] = {
        {"over the file-size limit", 300, false, "larger than the file-size limit"},
        {"a FIFO", -1, true, "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        if (c.fifo)
            options.fifos = {"a.png"};
        else
            options.files["a.png"] = old;
        options.fileSizeLimit = c.fileSizeLimit;
        // An empty shader cache, as on a machine's first run: the limit must
        // meet the capture alone.
        options.environment["MESA_SHADER_CACHE_DIR"] = "shader-cache";
        options.trace = false;
        options.timeoutSeconds = 30;
        RunResult run = runProgram(programPath("template"),
                                   "frames 2\ncapture 1 a.png\ncapture 1 b.png\nclose 1\n", options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, std::string("zel: script script.zel line 2: capture failed: a.png: ") +
                               c.reason + ": capture 1 a.png\n");
        for (const auto &entry : std::filesystem::directory_iterator(run.dir))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left";
        if (!c.fifo) {
            EXPECT_EQ(readFile(run.dir + "/a.png"), old);
        }
        EXPECT_FALSE(fileExists(run.dir + "/b.png"));
    }
}
