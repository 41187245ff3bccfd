// The template in a real X11 window, on a private X server with a window
// manager: its title and client size as the X server reports them, the
// picture grabbed from the screen, and the end of the program when the
// window manager asks the window to close (WM_DELETE_WINDOW).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

using Clock = std::chrono::steady_clock;

bool white(Rgb p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool black(Rgb p) {
    return p.r < 30 && p.g < 30 && p.b < 30;
}

// Where a point of the plane z = -6 lands in a window of the given size,
// under a 60 degree perspective (y counted from the bottom).
void project(double x, double y, int width, int height, int &px, int &py) {
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
    double aspect = double(width) / double(height);
    px = int(((f / aspect) * x / 6.0 + 1) / 2 * width);
    py = int((f * y / 6.0 + 1) / 2 * height);
}

// Starts `program` on the server's display, in `dir`, with none of the
// library's testing variables set (a plain real run), `extra` added.
pid_t startOnDisplay(const XServer &server, const std::string &program, const std::string &dir,
                     const std::map<std::string, std::string> &extra) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("DISPLAY", server.display.c_str(), 1);
        for (const char *variable : {"ZEL_HEADLESS", "ZEL_SCRIPT", "ZEL_TRACE", "ZEL_RECORD"})
            unsetenv(variable);
        for (const auto &variable : extra)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return child;
}

// Waits up to `seconds` for the child to end; its exit status, or -1 when
// it is still running (it is then killed).
int waitForExit(pid_t child, int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The value after `key` on a line of `text` ("  Width: 250" -> "250").
std::string valueAfter(const std::string &text, const std::string &key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return "";
    size_t end = text.find('\n', at);
    std::string value = text.substr(at + key.size(), end - at - key.size());
    size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? "" : value.substr(first);
}

// The X11 id of the mapped window with that title, once there is one (as
// xdotool prints it); empty when none comes.
std::string mappedWindowId(const XServer &server, const std::string &title) {
    for (auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
        std::string found = runOnDisplay(
            server, "xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        if (!found.empty()) return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

// The whole real run of the template: window, picture, close; its OpenGL
// context made the way `context` names (the trace's "format" line).
void checkTemplateRun(std::map<std::string, std::string> extra, const std::string &context) {
    extra["ZEL_TRACE"] = "trace.txt";
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";

    char pattern[] = "/tmp/zelreal.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    pid_t child = startOnDisplay(server, programPath("template"), dir, extra);
    // Whatever fails below, the program and the server go.
    struct Cleanup {
        pid_t &child;
        XServer &server;
        ~Cleanup() {
            if (child > 0) waitForExit(child, 0);
            stopXServer(server);
        }
    } cleanup{child, server};

    std::string id = mappedWindowId(server, "Basic Template");
    ASSERT_FALSE(id.empty()) << "no mapped window titled \"Basic Template\"; stderr: "
                             << readFile(dir + "/stderr.txt");

    std::string info = runOnDisplay(server, "xwininfo -id " + id);
    EXPECT_EQ(valueAfter(info, "Width:"), "250") << info;
    EXPECT_EQ(valueAfter(info, "Height:"), "300") << info;
    std::string properties = runOnDisplay(server, "xprop -id " + id + " WM_NAME WM_PROTOCOLS");
    bool titled = properties.find("WM_NAME(STRING) = \"Basic Template\"") != std::string::npos ||
                  properties.find("WM_NAME(UTF8_STRING) = \"Basic Template\"") != std::string::npos;
    EXPECT_TRUE(titled) << properties;
    // Without this protocol a window manager could only kill the client.
    EXPECT_NE(properties.find("WM_DELETE_WINDOW"), std::string::npos) << properties;

    // The picture, grabbed from the screen once the first frame is there.
    Picture picture;
    int tx = 0, ty = 0;
    project(-1.5, -0.5, 250, 300, tx, ty);
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        runOnDisplay(server, "import -window " + id + " " + dir + "/screen.png 2>/dev/null");
        picture = loadPng(dir + "/screen.png");
        if (picture.valid() && white(picture.atGl(tx, ty))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(picture.width, 250);
    ASSERT_EQ(picture.height, 300);
    struct Probe {
        const char *where;
        double x, y;
        bool isWhite;
    } probes[] = {
        {"triangle", -1.5, -0.5, true},        {"square", 1.5, 0.0, true},
        {"gap between them", 0.0, 0.0, false}, {"above the apex", -1.5, 1.3, false},
        {"beside the apex", -2.3, 0.9, false}, {"below the square", 1.5, -1.3, false},
    };
    for (const Probe &probe : probes) {
        int x = 0, y = 0;
        project(probe.x, probe.y, 250, 300, x, y);
        Rgb pixel = picture.atGl(x, y);
        EXPECT_TRUE(probe.isWhite ? white(pixel) : black(pixel))
            << probe.where << " at " << x << "," << y << ": " << pixel.r << " " << pixel.g << " "
            << pixel.b;
    }
    EXPECT_TRUE(black(picture.atGl(0, 0)));
    EXPECT_TRUE(black(picture.atGl(249, 299)));

    // wmctrl asks the window manager (_NET_CLOSE_WINDOW), which sends the
    // client WM_DELETE_WINDOW: the close a user makes with the title bar.
    int status = -1;
    runOnDisplay(server, "wmctrl -i -c " + id + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "wmctrl failed";
    int exitStatus = waitForExit(child, 10);
    child = -1;
    EXPECT_EQ(exitStatus, 0) << readFile(dir + "/stderr.txt");
    EXPECT_EQ(readFile(dir + "/stdout.txt"), "");
    std::string trace = readFile(dir + "/trace.txt");
    EXPECT_NE(trace.find("format 1 250x300 rgba 8 8 8 8 depth "), std::string::npos) << trace;
    EXPECT_NE(trace.find(" double 1 stencil "), std::string::npos) << trace;
    EXPECT_NE(trace.find(" profile compatibility debug 0 context " + context + " gl "),
              std::string::npos)
        << trace;
}

}  // namespace

// On X11 the library makes the context through GLX itself.
TEST(RealWindow, TemplateShowsItsPictureAndEndsWhenTheWindowManagerClosesIt) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    checkTemplateRun({}, "glx");
}

// ZEL_GL=sdl leaves the context to SDL, which makes it through EGL, or,
// without a usable EGL, through GLX: the same window and picture each way.
TEST(RealWindow, TemplateRunsTheSameOnSdlsOpenGlPaths) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    {
        SCOPED_TRACE("SDL's EGL");
        checkTemplateRun({{"ZEL_GL", "sdl"}}, "sdl-egl");
    }
    {
        SCOPED_TRACE("SDL's GLX");
        checkTemplateRun({{"ZEL_GL", "sdl"}, {"SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1"}},
                         "sdl-glx");
    }
}

namespace {

// A program on a private server (with a window manager unless told
// otherwise), in a scratch directory; the program and the server go when the
// run goes.
struct RealRun {
    XServer server;
    bool managed = true;
    std::string dir;
    pid_t child = -1;

    explicit RealRun(bool windowManager = true) : managed(windowManager) {
        server = startXServer(windowManager);
        char pattern[] = "/tmp/zelreal.XXXXXX";
        if (mkdtemp(pattern)) dir = pattern;
    }
    ~RealRun() {
        if (child > 0) waitForExit(child, 0);
        stopXServer(server);
    }
    bool ready() const {
        return !server.display.empty() && (!managed || server.managerPid > 0) && !dir.empty();
    }
    void start(const std::string &program, const std::map<std::string, std::string> &extra = {}) {
        child = startOnDisplay(server, programPath(program), dir, extra);
    }
    // The exit status once the program ends (-1: it did not within 10 s).
    int exitStatus() {
        int status = waitForExit(child, 10);
        child = -1;
        return status;
    }
    std::string out() const { return readFile(dir + "/stdout.txt"); }
    std::string err() const { return readFile(dir + "/stderr.txt"); }
    // Destroys the window as another client of the server does.
    void destroyFromOutside(const std::string &id) {
        int status = -1;
        std::string said =
            runOnDisplay(server, programPath("destroy_window") + " " + id + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
    }
};

// The stderr of a run in which only ignored calls may be reported (a debug
// build names each on stderr; a release build says nothing).
void expectOnlyIgnoredCalls(const std::string &err) {
    for (const std::string &line : lines(err))
        EXPECT_EQ(line.rfind("zel: ", 0), 0u) << "stderr: " << err;
    EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
    EXPECT_EQ(err.find("X connection"), std::string::npos) << err;
    EXPECT_EQ(err.find("lost the connection"), std::string::npos) << err;
}

}  // namespace

// Another X client destroys the template's window: the program hears a close
// request as from the user, destroys its window, and its loop ends normally.
TEST(RealWindow, TemplateEndsNormallyWhenAnotherClientDestroysItsWindow) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    RealRun run;
    ASSERT_TRUE(run.ready()) << "Xvfb or openbox did not start";
    run.start("template");
    std::string id = mappedWindowId(run.server, "Basic Template");
    ASSERT_FALSE(id.empty()) << run.err();
    ASSERT_TRUE(waitUntilManaged(run.server, "Basic Template"));
    run.destroyFromOutside(id);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(run.out(), "");
}

// A window manager puts a window in a frame of its own and takes it out
// again (when the window is hidden, or the manager ends) and destroys the
// frame at once: SDL, told that the window moved, asks for the window's
// parent and then where that parent is, and the second question may find the
// frame gone. The program goes on as if it had not asked; its window ends it
// as usual. Here a client does that a thousand times in a row, on a server
// with no manager of its own to interfere.
TEST(RealWindow, FramesThatAWindowManagerDestroysEndNothing) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    RealRun run(false);
    ASSERT_TRUE(run.ready()) << "Xvfb did not start";
    run.start("template");
    std::string id = mappedWindowId(run.server, "Basic Template");
    ASSERT_FALSE(id.empty()) << run.err();
    int status = -1;
    std::string said = runOnDisplay(
        run.server, programPath("reframe_window") + " " + id + " 1000 2>&1", &status);
    EXPECT_EQ(status, 0) << said << run.err();
    EXPECT_EQ(run.err(), "");
    run.destroyFromOutside(id);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(run.out(), "");
}

// Another client destroys a window while the program is inside a slow
// frame: the frame's swap meets a window that has gone before the program
// has read of its going, and the window system's error for that swap is
// news of the window's going like any other.
TEST(RealWindow, ASwapIntoAWindowDestroyedMeanwhileEndsNothing) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    RealRun run;
    ASSERT_TRUE(run.ready()) << "Xvfb or openbox did not start";
    run.start("probe", {{"PROBE_MODE", "slow-frame"}});
    std::string first = mappedWindowId(run.server, "Probe");
    ASSERT_FALSE(first.empty()) << run.err();
    ASSERT_TRUE(waitUntil([&] { return run.out().find("slow frame\n") != std::string::npos; }))
        << run.out();
    run.destroyFromOutside(first);  // done on the server when it returns
    std::ofstream(run.dir + "/destroyed") << "";
    std::string second = mappedWindowId(run.server, "Probe 2");
    ASSERT_FALSE(second.empty()) << run.err();
    ASSERT_TRUE(waitUntil([&] { return run.out().find("create 1 0\n") != std::string::npos; }))
        << run.out() << run.err();
    int status = -1;
    runOnDisplay(run.server, "wmctrl -i -c " + second + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "wmctrl failed";
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    expectOnlyIgnoredCalls(run.err());
}

// The handler, window and number of a handler line of the probe
// ("display 2", "reshape 1 120 90"); false for other lines.
bool handlerLine(const std::string &line, std::string &handler, std::string &window) {
    std::istringstream words(line);
    if (!(words >> handler >> window)) return false;
    return handler == "create" || handler == "display" || handler == "reshape";
}

// Of two windows redrawn all the time, another client destroys the first:
// the program gets its close request, requests for it are refused from then
// on, it gets no further event, and the second window goes on being drawn.
// The window's record goes also when the program ignores the close request;
// the loop then ends when the second window goes too.
TEST(RealWindow, OtherWindowsKeepWorkingWhenAnotherClientDestroysOne) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char *mode;
        bool secondDestroyedToo;  // else closed through the window manager
    } cases[] = {{"two-windows", false}, {"two-windows-ignore-close", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        RealRun run;
        ASSERT_TRUE(run.ready()) << "Xvfb or openbox did not start";
        run.start("probe", {{"PROBE_MODE", c.mode}});
        std::string first = mappedWindowId(run.server, "Probe");
        std::string second = mappedWindowId(run.server, "Probe 2");
        ASSERT_FALSE(first.empty()) << run.err();
        ASSERT_FALSE(second.empty()) << run.err();
        ASSERT_TRUE(waitUntilManaged(run.server, "Probe"));
        ASSERT_TRUE(waitUntilManaged(run.server, "Probe 2"));
        run.destroyFromOutside(first);
        // The refusal shows that the program took the window as gone;
        // window 2 is then drawn again.
        auto displaysOfSecondAfterRefusal = [&] {
            std::vector<std::string> out = lines(run.out());
            auto refused = std::find(out.begin(), out.end(), "post 1 0");
            return refused == out.end() ? -1 : int(std::count(refused, out.end(), "display 2"));
        };
        ASSERT_TRUE(waitUntil([&] { return displaysOfSecondAfterRefusal() > 0; })) << run.out();
        if (c.secondDestroyedToo) {
            run.destroyFromOutside(second);
        } else {
            int status = -1;
            runOnDisplay(run.server, "wmctrl -i -c " + second + " 2>&1", &status);
            EXPECT_EQ(status, 0) << "wmctrl failed";
        }
        EXPECT_EQ(run.exitStatus(), 0) << run.err();
        expectOnlyIgnoredCalls(run.err());

        std::vector<std::string> out = lines(run.out());
        auto close1 = std::find(out.begin(), out.end(), "create 1 0");
        ASSERT_NE(close1, out.end()) << run.out();
        for (auto line = close1 + 1; line != out.end(); ++line) {
            std::string handler, window;
            EXPECT_FALSE(handlerLine(*line, handler, window) && window == "1")
                << "window 1 after its close: " << *line;
        }
        EXPECT_NE(std::find(close1, out.end(), "create 2 0"), out.end()) << run.out();
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[out.size() - 2], "loop 1");
        EXPECT_EQ(out.back(), "freed 0");
    }
}

// core_triangle on X: the library's GLX makes its OpenGL 3.3 core context,
// and the shader triangle is on the screen, a corner of each colour, on the
// program's dark grey.
TEST(RealWindow, CoreTriangleDrawsInACoreContextMadeThroughGlx) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    RealRun run;
    ASSERT_TRUE(run.ready()) << "Xvfb or openbox did not start";
    run.start("core_triangle", {{"ZEL_TRACE", "trace.txt"}});
    std::string id = mappedWindowId(run.server, "Core Triangle");
    ASSERT_FALSE(id.empty()) << run.err();

    // Where a point in clip coordinates lands in the 240 by 200 window.
    auto pixelOf = [](double x, double y, int &px, int &py) {
        px = int((x + 1) / 2 * 240);
        py = int((y + 1) / 2 * 200);
    };
    struct Probe {
        const char *where;
        double x, y;
        int r, g, b;  // the channel that must dominate is 255, the others 0
    } probes[] = {
        {"red corner", -0.7, -0.75, 255, 0, 0},
        {"green corner", 0.7, -0.75, 0, 255, 0},
        {"blue corner", 0.0, 0.7, 0, 0, 255},
    };
    auto dominated = [](Rgb pixel, const Probe &probe) {
        const int channels[3] = {pixel.r, pixel.g, pixel.b};
        const int wanted[3] = {probe.r, probe.g, probe.b};
        for (int i = 0; i < 3; ++i)
            if (wanted[i] ? channels[i] < 180 : channels[i] > 60) return false;
        return true;
    };
    // The picture, grabbed from the screen once the first frame is there.
    Picture picture;
    int rx = 0, ry = 0;
    pixelOf(probes[0].x, probes[0].y, rx, ry);
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        runOnDisplay(run.server, "import -window " + id + " " + run.dir + "/screen.png 2>/dev/null");
        picture = loadPng(run.dir + "/screen.png");
        if (picture.valid() && dominated(picture.atGl(rx, ry), probes[0])) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(picture.width, 240);
    ASSERT_EQ(picture.height, 200);
    for (const Probe &probe : probes) {
        int x = 0, y = 0;
        pixelOf(probe.x, probe.y, x, y);
        Rgb pixel = picture.atGl(x, y);
        EXPECT_TRUE(dominated(pixel, probe)) << probe.where << " at " << x << "," << y << ": "
                                             << pixel.r << " " << pixel.g << " " << pixel.b;
    }
    // Outside the triangle: the clear colour, 0.15 grey.
    for (auto corner : {std::make_pair(0, 0), std::make_pair(239, 199), std::make_pair(30, 180)}) {
        Rgb pixel = picture.atGl(corner.first, corner.second);
        EXPECT_TRUE(pixel.r == 38 && pixel.g == 38 && pixel.b == 38)
            << corner.first << "," << corner.second << ": " << pixel.r << " " << pixel.g << " "
            << pixel.b;
    }

    int status = -1;
    runOnDisplay(run.server, "wmctrl -i -c " + id + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "wmctrl failed";
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
    EXPECT_EQ(run.err(), "");
    std::vector<std::string> formats;
    for (const std::string &line : lines(readFile(run.dir + "/trace.txt")))
        if (line.rfind("format 1 ", 0) == 0) formats.push_back(line);
    ASSERT_EQ(formats.size(), 1u);
    const std::string &format = formats[0];
    EXPECT_NE(format.find(" double 1 "), std::string::npos) << format;
    EXPECT_NE(format.find(" profile core debug 0 context glx gl "), std::string::npos) << format;
    int major = 0, minor = 0;
    size_t gl = format.find(" gl ");
    ASSERT_NE(gl, std::string::npos) << format;
    ASSERT_EQ(std::sscanf(format.c_str() + gl, " gl %d.%d", &major, &minor), 2) << format;
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 3)) << format;
}
