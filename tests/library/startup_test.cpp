// What the environment a program starts in does to the library: closed
// standard descriptors, displays that cannot be reached, named pipes as the
// trace, unknown settings and names too long to print.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "compositor.h"
#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

const std::string kOffscreenHint = "; run with ZEL_HEADLESS=1 to draw offscreen";

// The probe run through the shell with some of its standard descriptors
// closed (`redirections`, as a shell writes them).
RunResult probeWithout(const std::string &redirections, const std::string &script,
                       RunOptions options) {
    options.environment["PROBE_MODE"] = "ignore-close";
    options.arguments = {"-c", "exec \"$0\" " + redirections, programPath("probe")};
    return runProgram("/bin/sh", script, options);
}

// A real-display run of template that must end by itself.
RunResult templateOn(const std::string &display, RunOptions options = RunOptions()) {
    options.headless = false;
    options.timeoutSeconds = 20;
    options.unset = {"WAYLAND_DISPLAY", "ZEL_HEADLESS", "SDL_VIDEODRIVER"};
    options.environment["DISPLAY"] = display;
    return runProgram(programPath("template"), "", options);
}

}  // namespace

// A closed descriptor 0 to 2 is not handed to the trace: the line the end
// of the script brings goes nowhere instead of into the trace.
TEST(StandardDescriptors, ClosedOnesGoToNothingTheLibraryOpens) {
    for (const char *closed : {"2>&-", "0<&- 1>&- 2>&-", "1>&-"}) {
        RunResult run = probeWithout(closed, "frames 1\n", RunOptions());
        EXPECT_EQ(run.exitCode, 0) << closed;
        ASSERT_FALSE(run.trace.empty()) << closed;
        EXPECT_EQ(run.trace.front(), "zelInitContext") << closed;
        // Neither the library's line nor the probe's output is in it.
        for (const std::string &line : run.trace) {
            EXPECT_NE(line.rfind("zel:", 0), 0u) << closed << ": " << line;
            EXPECT_NE(line, "freed 0") << closed;
        }
    }
}

// On X11 a closed standard error would be the X connection: the line that
// ends the script would go into the protocol stream and the program would
// never end.
TEST(StandardDescriptors, ClosedStandardErrorLeavesTheXConnectionAlone) {
    XServer server = startXServer(false);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    RunOptions options;
    options.headless = false;
    options.trace = false;
    options.timeoutSeconds = 20;
    options.environment["DISPLAY"] = server.display;
    options.unset = {"WAYLAND_DISPLAY", "ZEL_HEADLESS", "SDL_VIDEODRIVER"};
    RunResult run = probeWithout("2>&-", "frames 1\n", options);
    stopXServer(server);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(lines(run.out).back(), "freed 0") << run.out;
}

// Only ZEL_HEADLESS gives offscreen windows: a display that cannot be used
// is one line, and template ends with status 0.
TEST(NoDisplay, UnreachableDisplayIsOneLineNamingIt) {
    struct Case {
        std::string display, reason;
    } cases[] = {
        {":999", "cannot connect to the X server on display :999"},
        {"no display", "cannot connect to the X server on display no display (it is not a display name)"},
    };
    for (const Case &c : cases) {
        RunResult run = templateOn(c.display);
        EXPECT_FALSE(run.timedOut) << c.display;
        EXPECT_EQ(run.exitCode, 0) << c.display;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zel: cannot open a window: " + c.reason + kOffscreenHint + "\n");
    }
}

TEST(NoDisplay, RefusingServerIsOneLineWithItsReason) {
    const std::string authFile =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zel-auth." +
        std::to_string(getpid());
    XServer server = startXServer(false, true, authFile);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    // The client brings no cookie.
    RunOptions options;
    options.environment["XAUTHORITY"] = "/nonexistent";
    const std::string display = server.display;
    RunResult run = templateOn(display, options);
    stopXServer(server);
    unlink(authFile.c_str());
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "zel: cannot open a window: the X server on " + display +
                           " refused the connection: Authorization required, but no "
                           "authorization protocol specified" + kOffscreenHint + "\n");
}

// SDL is kept from trying Wayland on X11, whose client library says on
// standard error that XDG_RUNTIME_DIR is not set.
TEST(NoDisplay, X11WithoutRuntimeDirectoryIsSilent) {
    XServer server = startXServer(false);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    RunOptions options;
    options.headless = false;
    options.timeoutSeconds = 30;
    options.environment["DISPLAY"] = server.display;
    options.environment["PROBE_MODE"] = "reopen";
    options.unset = {"WAYLAND_DISPLAY", "ZEL_HEADLESS", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
    RunResult run = runProgram(programPath("probe"), "frames 1\nclose 4\n", options);
    stopXServer(server);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(traceLines(run, "video started"), std::vector<std::string>{"video started x11"});
}

// A window opened when none is open does not start the window system
// again: it stays up from the first window until the context is freed.
TEST(WindowSystem, StartsOnceForWindowsOpenedOneAfterAnother) {
    RunOptions options;
    options.environment["PROBE_MODE"] = "reopen";
    RunResult run = runProgram(programPath("probe"), "frames 1\nclose 4\n", options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"window 1", "window 2", "window 3", "window 4", "create 4 1",
                                        "reshape 4 120 90", "display 4", "create 4 0", "loop 1",
                                        "freed 0"}));
    EXPECT_EQ(traceLines(run, "video started"), std::vector<std::string>{"video started offscreen"});
}

// A named pipe as the trace or the recording: refused at once when nobody
// reads it, written when somebody does.
TEST(TraceFiles, NamedPipeWithoutReaderIsRefusedWithOneLine) {
    for (const char *variable : {"ZEL_TRACE", "ZEL_RECORD"}) {
        RunOptions options;
        options.trace = false;
        options.timeoutSeconds = 20;
        options.fifos = {"pipe"};
        options.environment[variable] = "pipe";
        RunResult run = runProgram(programPath("probe"), "frames 1\nclose 1\n", options);
        EXPECT_FALSE(run.timedOut) << variable;
        EXPECT_EQ(run.exitCode, 0) << variable;
        EXPECT_EQ(run.err, std::string("zel: ") + variable +
                               "=pipe cannot be written: it is a named pipe that no process reads\n");
        ASSERT_FALSE(run.out.empty()) << variable;
        EXPECT_EQ(lines(run.out).back(), "freed 0") << variable;
    }
}

TEST(TraceFiles, NamedPipeWithReaderGetsTheTrace) {
    std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                      "/zel-fifo.XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string pipe = dir + "/trace";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open before the program starts, so that its open finds a reader.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    RunOptions options;
    options.trace = false;
    options.environment["ZEL_TRACE"] = pipe;
    RunningProgram running = startProgram(programPath("probe"), "frames 1\nclose 1\n", options);
    // Read until the program has ended and its end is drained. Without a
    // writer a read returns 0 at once; the program's end is looked at
    // without reaping it.
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        const ssize_t got = read(reader, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, size_t(got));
            continue;
        }
        if (got < 0 || ended) break;
        siginfo_t info = {};
        ended = waitid(P_PID, id_t(running.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid != 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RunResult run = finishProgram(running);
    close(reader);
    unlink(pipe.c_str());
    rmdir(dir.c_str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> trace = lines(received);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "zelInitContext");
    EXPECT_EQ(trace.back().rfind("zelFreeContext", 0), 0u) << trace.back();
}

// ZEL_GL takes glx or sdl; another value is said once.
TEST(Settings, UnknownGlChoiceIsOneLineNamingTheAcceptedValues) {
    struct Case {
        const char *value, *err;
    } cases[] = {
        {"glx", ""},
        {"sdl", ""},
        {"", ""},
        {"GLX", "zel: ZEL_GL=GLX is not known and is ignored; the accepted values are glx (the "
                "default) and sdl\n"},
        {"egl", "zel: ZEL_GL=egl is not known and is ignored; the accepted values are glx (the "
                "default) and sdl\n"},
    };
    for (const Case &c : cases) {
        RunOptions options;
        options.environment["ZEL_GL"] = c.value;
        RunResult run = runProgram(programPath("probe"), "frames 1\nclose 1\n", options);
        EXPECT_EQ(run.exitCode, 0) << c.value;
        EXPECT_EQ(run.err, c.err) << c.value;
    }
}

// A name too long for a line is cut between two characters, after at most
// 256 bytes, and ends in "...".
TEST(Messages, LongNamesAreCutOnACharacterBoundary) {
    std::string longName = "a";
    for (int i = 0; i < 60000; ++i) longName += "\xc3\xa9";  // é, 120 KB in all
    // 'a' and 127 é are 255 bytes; the 128th é would cross byte 256.
    std::string shown = "a";
    for (int i = 0; i < 127; ++i) shown += "\xc3\xa9";
    shown += "...";
    struct Case {
        const char *variable;
        std::string value, err;
        bool headless;
    } cases[] = {
        {"ZEL_TRACE", longName,
         "zel: ZEL_TRACE=" + shown + " cannot be written: File name too long\n", true},
        {"ZEL_SCRIPT", longName, "zel: script " + shown + ": the name is too long\n", true},
        {"DISPLAY", ":" + longName,
         "zel: cannot open a window: cannot connect to the X server on display :" +
             shown + " (it is not a display name)" +
             kOffscreenHint + "\n",
         false},
    };
    for (const Case &c : cases) {
        RunOptions options;
        options.trace = false;
        options.headless = c.headless;
        options.timeoutSeconds = 20;
        if (!c.headless) options.unset = {"WAYLAND_DISPLAY", "ZEL_HEADLESS", "SDL_VIDEODRIVER"};
        options.environment[c.variable] = c.value;
        RunResult run = runProgram(programPath("template"), c.headless ? "frames 1\nclose 1\n" : "",
                                   options);
        EXPECT_FALSE(run.timedOut) << c.variable;
        EXPECT_EQ(run.err, c.err) << c.variable;
        EXPECT_EQ(lines(run.err).size(), 1u) << c.variable;
    }
}

// A desktop that offers both an X server and a Wayland compositor (a
// Wayland session with its X server beside it) gets X11: the trace's
// format line names the context the library made through GLX.
TEST(DisplayChoice, BothOfferedTakesX11) {
    if (!xserverInstalled() || !compositorInstalled())
        GTEST_SKIP() << "Xvfb or weston is not installed";
    XServer server = startXServer(false);
    Compositor compositor = startCompositor();
    ASSERT_FALSE(server.display.empty());
    ASSERT_FALSE(compositor.display.empty()) << "weston did not start";
    RunOptions options;
    options.headless = false;
    options.timeoutSeconds = 20;
    options.unset = {"ZEL_HEADLESS", "SDL_VIDEODRIVER"};
    options.environment["DISPLAY"] = server.display;
    options.environment["WAYLAND_DISPLAY"] = compositor.display;
    options.environment["XDG_RUNTIME_DIR"] = compositor.runtimeDir;
    RunResult run = runProgram(programPath("template"), "frames 2\nclose 1\n", options);
    stopCompositor(compositor);
    stopXServer(server);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string format;
    for (const std::string &line : run.trace)
        if (line.rfind("format 1 ", 0) == 0) format = line;
    EXPECT_NE(format.find(" context glx "), std::string::npos) << format;
}
