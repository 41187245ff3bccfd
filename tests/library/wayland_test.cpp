// The library on SDL's Wayland driver, under a private weston nested in an
// Xvfb (weston's X11 backend: a seat with a pointer and a keyboard, and an
// output that is an X window, so that the screen's pixels are the
// compositor's frames).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compositor.h"
#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OnWayland : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        if (!xserverInstalled() || !compositorInstalled()) return;
        server = new XServer(startXServer(false));
        if (server->display.empty()) return;
        compositor = new Compositor(startNestedCompositor(server->display));
    }
    static void TearDownTestSuite() {
        if (compositor) stopCompositor(*compositor);
        if (server) stopXServer(*server);
        delete compositor;
        delete server;
        compositor = nullptr;
        server = nullptr;
    }
    void SetUp() override {
        if (!xserverInstalled() || !compositorInstalled())
            GTEST_SKIP() << "Xvfb or weston is not installed";
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(compositor->display.empty()) << "weston did not start";
    }
    // A run on the compositor alone: no X display is offered.
    static RunOptions options() {
        RunOptions options;
        options.headless = false;
        options.timeoutSeconds = 20;
        options.unset = {"ZEL_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY"};
        options.environment["WAYLAND_DISPLAY"] = compositor->display;
        options.environment["XDG_RUNTIME_DIR"] = compositor->runtimeDir;
        // Under the sanitizers: SDL 2.26's Wayland driver keeps what its
        // listeners allocate (called through libffi, which the fast unwinder
        // does not see past, so the leaks show in SDL alone) and libdecor 0.1
        // the frame of a window SDL destroyed, both until the process ends.
        // With real keys SDL's driver also leaves a few protocol objects of
        // its requests (80 bytes each, none in scripted runs), allocated in
        // libwayland-client, which keeps no frame pointers: the leak shows
        // there alone. The Wayland runs' leak check leaves out SDL's own
        // allocations and those besides what tests/lsan.supp leaves out.
        if (std::getenv("LSAN_OPTIONS")) {
            options.files["lsan.supp"] =
                readText(std::string(ZEL_SOURCE_DIR) + "/tests/lsan.supp") +
                "leak:libSDL2-2.0.so\nleak:libdecor-0.so\nleak:libwayland-client.so\n"
                "leak:libdecor-cairo.so\n";
            options.environment["LSAN_OPTIONS"] = "suppressions=lsan.supp:print_suppressions=0";
        }
        return options;
    }
    static XServer *server;
    static Compositor *compositor;
};

XServer *OnWayland::server = nullptr;
Compositor *OnWayland::compositor = nullptr;

// The compositor's output now, or an empty picture.
Picture screen(const XServer &server, const std::string &dir) {
    const std::string path = dir + "/screen.png";
    int status = 0;
    runOnDisplay(server, "import -window root '" + path + "'", &status);
    Picture picture = status == 0 ? loadPng(path) : Picture();
    unlink(path.c_str());
    return picture;
}

// The pixels of the compositor's output that are exactly `colour`; -1
// when it could not be read.
int screenPixels(const XServer &server, const std::string &dir, Rgb colour) {
    const Picture picture = screen(server, dir);
    if (!picture.valid()) return -1;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb at = picture.at(x, y);
            count += at.r == colour.r && at.g == colour.g && at.b == colour.b;
        }
    return count;
}

bool isBlack(const Rgb &at) {
    return at.r == 0 && at.g == 0 && at.b == 0;
}

// The place of a black client area drawn on, the rows and columns with more
// than `least` black pixels; false when there is none.
bool blackArea(const Picture &picture, int least, int &left, int &top, int &right, int &bottom) {
    std::vector<int> rows(picture.height), columns(picture.width);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (isBlack(picture.at(x, y))) ++rows[y], ++columns[x];
    left = top = right = bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        if (rows[y] <= least) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    for (int x = 0; x < picture.width; ++x) {
        if (columns[x] <= least) continue;
        if (left < 0) left = x;
        right = x;
    }
    return left >= 0 && top >= 0;
}

// The bounding box of the pixels that are exactly `colour`, and their count.
struct Area {
    int left = -1, top = -1, right = -1, bottom = -1, count = 0;
    int width() const { return count ? right - left + 1 : 0; }
    int height() const { return count ? bottom - top + 1 : 0; }
};

Area colourArea(const Picture &picture, Rgb colour) {
    Area area;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb at = picture.at(x, y);
            if (at.r != colour.r || at.g != colour.g || at.b != colour.b) continue;
            if (!area.count++) area.left = area.right = x, area.top = area.bottom = y;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    return area;
}

std::string describe(const Area &area) {
    return std::to_string(area.width()) + "x" + std::to_string(area.height()) + " at " +
           std::to_string(area.left) + "," + std::to_string(area.top) + " (" +
           std::to_string(area.count) + " pixels)";
}

// The window-control probe on the compositor, its window 1 green and its
// window 2 16 by 16, driven by real keys (weston hands them to whichever of
// its windows has the focus; every key acts on window 1).
class LiveProbe {
   public:
    LiveProbe(const XServer &server, RunOptions options) : server(server) {
        options.environment["PROBE_WATCH"] = "1";
        options.environment["PROBE_GREEN"] = "1";
        running =
            startProgram(std::string(ZEL_BINARY_DIR) + "/tests/window_control_probe", "", options);
    }
    ~LiveProbe() { stopProgram(running); }
    std::vector<std::string> console() const {
        return lines(readFile(running.result.dir + "/stdout.txt"));
    }
    int count(const std::string &line) const {
        const std::vector<std::string> all = console();
        return int(std::count(all.begin(), all.end(), line));
    }
    // Waits until `line` has been printed `times` times in all.
    bool waitFor(const std::string &line, int times = 1) const {
        return waitUntil([&] { return count(line) >= times; }, 10000);
    }
    // Waits until a window of the probe has the keyboard focus: the last
    // focus line of either window says gained.
    bool waitForFocus() const {
        return waitUntil(
            [&] {
                bool focused[3] = {false, false, false};
                for (const std::string &line : console()) {
                    int window = 0, gained = 0;
                    if (std::sscanf(line.c_str(), "focus %d %d", &window, &gained) == 2 &&
                        window >= 1 && window <= 2)
                        focused[window] = gained != 0;
                }
                return focused[1] || focused[2];
            },
            10000);
    }
    void press(const std::string &key) const { runOnDisplay(server, "xdotool key " + key); }
    // Waits until window 1's green fills a width by height rectangle on the
    // screen (the pointer or window 2 may hide some); `seen` says what the
    // screen showed last.
    bool waitForGreen(int width, int height, Area &seen) const {
        return waitUntil(
            [&] {
                const Picture picture = screen(server, running.result.dir);
                seen = colourArea(picture, Rgb{0, 255, 0});
                return seen.width() == width && seen.height() == height &&
                       seen.count >= width * height - kHiddenPixels;
            },
            10000);
    }
    // Ends the probe (both windows destroyed) and gives its run.
    RunResult end() {
        press("e");
        return finishProgram(running);
    }
    // At most this many pixels of window 1 hidden: the pointer's picture
    // and window 2.
    static constexpr int kHiddenPixels = 32 * 32 + 16 * 16;
    const XServer &server;
    RunningProgram running;
};

// The probe's lines of window 1's states, sizes and commands.
std::vector<std::string> stateLines(const std::vector<std::string> &console) {
    std::vector<std::string> kept;
    for (const std::string &line : console)
        if (line.rfind("did ", 0) == 0 || line.rfind("state 1 ", 0) == 0 ||
            line.rfind("reshape 1 ", 0) == 0)
            kept.push_back(line);
    return kept;
}

}  // namespace

// The seat's pointer is a mouse; the protocol names neither its buttons nor
// a wheel, so the documented three buttons and a wheel are reported.
TEST_F(OnWayland, TheSeatsPointerIsTheMouse) {
    RunResult run = runProgram(programPath("keymouse"), "frames 2\nclose 1\n", options());
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(traceLines(run, "video started "), std::vector<std::string>{"video started wayland"});
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"Mouse supports a wheel.", "Mouse supports 3 buttons."}));
}

// template draws its one frame (white lines on black) when the window is
// made; the compositor configures the window after that frame, and the
// window must be drawn again for its content to show.
TEST_F(OnWayland, TheFirstFrameShowsOnceTheWindowIsConfigured) {
    RunningProgram running = startProgram(programPath("template"), "", options());
    int white = 0;
    const bool shown = waitUntil(
        [&] {
            white = screenPixels(*server, running.result.dir, Rgb{255, 255, 255});
            return white > 2000;
        },
        10000);
    stopProgram(running);
    EXPECT_TRUE(shown) << "white pixels on the screen: " << white;
}

// The compositor places windows and tells no client where: the creation is
// traced as placed by the window system, zelSetWindowPosition is refused
// (one line in the debug build), zelGetWindowPosition gives 0, 0 and fails,
// and the position handler hears none of the moves SDL makes up.
TEST_F(OnWayland, PositionsAreTheCompositors) {
    RunOptions watch = options();
    watch.environment["PROBE_WATCH"] = "1";
    RunResult run = runProgram(std::string(ZEL_BINARY_DIR) + "/tests/window_control_probe",
                               "frames 2\nkey 2 q down\nkey 2 p down\nkey 2 q down\nframes 2\n"
                               "close 1\nclose 2\n",
                               watch);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> places;
    for (const std::string &line : lines(run.out))
        if (line.rfind("place ", 0) == 0 || line.rfind("did ", 0) == 0 ||
            line.rfind("position ", 0) == 0)
            places.push_back(line);
    EXPECT_EQ(places,
              (std::vector<std::string>{"place 1 0 0 240 160 framebuffer 240 160", "did p 0",
                                        "place 1 0 0 240 160 framebuffer 240 160"}))
        << run.out;
    const std::string refusal =
        "zelSetWindowPosition ignored: the compositor places the windows; "
        "a program cannot here (Wayland)";
    std::vector<std::string> said;
    for (const std::string &line : lines(run.err))
        if (line.rfind("zel: ", 0) == 0) said.push_back(line);
#ifdef NDEBUG
    EXPECT_EQ(said, std::vector<std::string>{}) << run.err;
#else
    EXPECT_EQ(said, std::vector<std::string>{"zel: " + refusal}) << run.err;
#endif
    EXPECT_EQ(traceLines(run, "ignored "),
              std::vector<std::string>{"ignored zelSetWindowPosition: the compositor places the "
                                       "windows; a program cannot here (Wayland)"});
    const std::vector<std::string> made = traceLines(run, "window 1 ");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made.front().find(" position chosen size 240 160 "), std::string::npos)
        << made.front();
    EXPECT_EQ(traceLines(run, "handler position"), std::vector<std::string>{});
}

// With libdecor's plugin installed, SDL gives the window a title bar on a
// compositor that draws none; its close button asks the program to close
// the window, as a window manager's close does (the creation handler with
// flag 0).
TEST_F(OnWayland, TheTitleBarsCloseButtonAsksToClose) {
    // A dependency of the library (.ci/packages/demo.txt).
    ASSERT_EQ(access("/usr/lib/x86_64-linux-gnu/libdecor/plugins-1/libdecor-cairo.so", R_OK), 0)
        << "libdecor-0-plugin-1-cairo is not installed";
    RunningProgram running = startProgram(programPath("template"), "", options());
    // template's client area, 250 by 300, black with white lines, once
    // the compositor shows it; the title bar is the 24 rows above it, its
    // close button at the right end.
    int left = -1, top = -1, right = -1, bottom = -1;
    const bool shown = waitUntil(
        [&] {
            const Picture picture = screen(*server, running.result.dir);
            return picture.valid() && blackArea(picture, 100, left, top, right, bottom) &&
                   right - left + 1 == 250 && bottom - top + 1 == 300;
        },
        10000);
    ASSERT_TRUE(shown) << "client area " << left << "," << top << " to " << right << "," << bottom;
    // weston follows the X pointer's motion in relative steps: from the
    // corner the two pointers share, in small steps.
    const int x = right - 16, y = top - 12;
    std::string moves = "xdotool mousemove 0 0 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        moves += " mousemove " + std::to_string(x * step / 10) + " " +
                 std::to_string(y * step / 10) + " sleep 0.05";
    int status = 0;
    runOnDisplay(*server, moves + " click 1", &status);
    EXPECT_EQ(status, 0);
    const bool asked = waitUntil(
        [&] { return countTraceLines(running.result.dir, "handler create 1 0") == 1; }, 10000);
    stopProgram(running);
    EXPECT_TRUE(asked) << "no close request after a click at " << x << "," << y;
}

// Full screen and back, several times: each change is heard once by the
// reshape and state handlers, and the compositor shows the window's content
// at each size (the whole output, then its 240 by 160 again), not a frame
// the driver began at the size from before. The probe ends normally.
TEST_F(OnWayland, FullScreenAndBackShowTheContentAtEachSize) {
    LiveProbe probe(*server, options());
    Area seen;
    ASSERT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    ASSERT_TRUE(probe.waitForFocus());
    runOnDisplay(*server, "xdotool mousemove 0 0");
    struct Step {
        const char *key;
        const char *state;
        int width, height;
    };
    const Step steps[] = {{"f", "state 1 3", 1024, 768}, {"n", "state 1 0", 240, 160},
                          {"f", "state 1 3", 1024, 768}, {"n", "state 1 0", 240, 160},
                          {"u", "state 1 3", 1024, 768}, {"n", "state 1 0", 240, 160}};
    std::vector<std::string> expected = {"reshape 1 240 160"};
    int fullCount = 0, normalCount = 0;
    for (const Step &step : steps) {
        const bool full = step.width == 1024;
        const int times = full ? ++fullCount : ++normalCount;
        probe.press(step.key);
        EXPECT_TRUE(probe.waitFor(step.state, times)) << "key " << step.key;
        EXPECT_TRUE(probe.waitForGreen(step.width, step.height, seen))
            << "key " << step.key << " #" << times << ": window 1 shows " << describe(seen);
        expected.push_back(std::string("did ") + step.key + " 1");
        expected.push_back("reshape 1 " + std::to_string(step.width) + " " +
                           std::to_string(step.height));
        expected.push_back(step.state);
    }
    RunResult run = probe.end();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expected.push_back("did e 2");
    EXPECT_EQ(stateLines(lines(run.out)), expected) << run.out;
}

// xdg-shell lets a client ask to be minimized and neither tells it that it
// is nor lets it come back: zelIconifyWindow hides the window (weston keeps
// it in its window switcher), the state handler hears nothing, and
// zelRestoreWindow refuses (0, one line in the debug build) until the user
// has brought the window back, after which it restores as before.
TEST_F(OnWayland, AMinimizedWindowComesBackByTheUsersHand) {
    LiveProbe probe(*server, options());
    Area seen;
    ASSERT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    ASSERT_TRUE(probe.waitForFocus());
    runOnDisplay(*server, "xdotool mousemove 0 0");
    probe.press("i");
    ASSERT_TRUE(probe.waitFor("did i 1"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return colourArea(screen(*server, probe.running.result.dir), Rgb{0, 255, 0}).count == 0;
        },
        10000))
        << "window 1 still shows";
    ASSERT_TRUE(probe.waitForFocus());
    probe.press("r");
    EXPECT_TRUE(probe.waitFor("did r 0"));
    // weston's window switcher, Super held: the first Tab takes the window
    // on top (window 2), the next the minimized one below it, which comes
    // back when Super is let go.
    int status = 0;
    runOnDisplay(*server, "xdotool keydown Super_L key Tab key Tab keyup Super_L", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    ASSERT_TRUE(probe.waitFor("focus 1 1"));
    probe.press("z");
    EXPECT_TRUE(probe.waitFor("state 1 2"));
    probe.press("r");
    EXPECT_TRUE(probe.waitFor("state 1 0"));
    RunResult run = probe.end();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected = {
        "reshape 1 240 160", "did i 1", "did r 0",           "did z 1",   "reshape 1 1024 712",
        "state 1 2",         "did r 1", "reshape 1 240 160", "state 1 0", "did e 2"};
    EXPECT_EQ(stateLines(lines(run.out)), expected) << run.out;
    const std::string refusal =
        "the compositor lets no program bring back a window it minimized "
        "(Wayland); the user brings it back";
    EXPECT_EQ(traceLines(run, "ignored "),
              std::vector<std::string>{"ignored zelRestoreWindow: " + refusal});
    std::vector<std::string> said;
    for (const std::string &line : lines(run.err))
        if (line.rfind("zel: ", 0) == 0) said.push_back(line);
#ifdef NDEBUG
    EXPECT_EQ(said, std::vector<std::string>{}) << run.err;
#else
    EXPECT_EQ(said, std::vector<std::string>{"zel: zelRestoreWindow ignored: " + refusal})
        << run.err;
#endif
}

// Maximize and restore, by the program and by the user (a double click on
// libdecor's title bar): the state handler hears each, after the reshape
// handler heard the size it made, and the compositor shows the content at
// that size.
TEST_F(OnWayland, MaximizeAndRestoreAreHeardWhoeverMakesThem) {
    LiveProbe probe(*server, options());
    Area seen;
    ASSERT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    ASSERT_TRUE(probe.waitForFocus());
    // The maximized client area: the output's width, its height below
    // weston's panel (32 rows) and the title bar (24 rows).
    const int wide = 1024, high = 768 - 32 - 24;
    probe.press("z");
    ASSERT_TRUE(probe.waitFor("state 1 2"));
    EXPECT_TRUE(probe.waitForGreen(wide, high, seen)) << describe(seen);
    probe.press("r");
    ASSERT_TRUE(probe.waitFor("state 1 0"));
    ASSERT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    // A double click in the middle of the title bar, from the corner the
    // two pointers share, in small steps (weston follows motion).
    const auto click = [&](int x, int y, int times) {
        std::string moves = "xdotool mousemove 0 0 sleep 0.2";
        for (int step = 1; step <= 10; ++step)
            moves += " mousemove " + std::to_string(x * step / 10) + " " +
                     std::to_string(y * step / 10) + " sleep 0.05";
        int status = 0;
        runOnDisplay(*server, moves + " click --repeat " + std::to_string(times) + " --delay 80 1",
                     &status);
        EXPECT_EQ(status, 0);
    };
    click((seen.left + seen.right) / 2, seen.top - 12, 2);
    EXPECT_TRUE(probe.waitFor("state 1 2", 2));
    EXPECT_TRUE(probe.waitForGreen(wide, high, seen)) << describe(seen);
    click(wide / 2, seen.top - 12, 2);
    EXPECT_TRUE(probe.waitFor("state 1 0", 2));
    EXPECT_TRUE(probe.waitForGreen(240, 160, seen)) << describe(seen);
    // weston gave the keyboard to the title bar's surface, which SDL does
    // not know; a click in the client area gives it back to the window.
    click((seen.left + seen.right) / 2, (seen.top + seen.bottom) / 2, 1);
    RunResult run = probe.end();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string maximized = "reshape 1 " + std::to_string(wide) + " " + std::to_string(high);
    EXPECT_EQ(stateLines(lines(run.out)),
              (std::vector<std::string>{"reshape 1 240 160", "did z 1", maximized, "state 1 2",
                                        "did r 1", "reshape 1 240 160", "state 1 0", maximized,
                                        "state 1 2", "reshape 1 240 160", "state 1 0", "did e 2"}))
        << run.out;
}

// multiwindow's six windows, framed and borderless, each in a layer that
// Wayland does not have: all six open, each draws its frames, and the
// compositor shows the one made last (on top, its client area white) whole.
// (weston gives a borderless window no way to be closed: the program is
// ended here.)
TEST_F(OnWayland, SixWindowsOpenAndDraw) {
    RunningProgram running = startProgram(programPath("multiwindow"), "", options());
    const bool drawn = waitUntil(
        [&] {
            for (int window = 1; window <= 6; ++window)
                if (countTraceLines(running.result.dir, "frame " + std::to_string(window) + " ") ==
                    0)
                    return false;
            return true;
        },
        10000);
    EXPECT_TRUE(drawn);
    // Window 6's white rows and columns (its number and the pointer may sit
    // on them; the panel's and title bars' white text is thinner).
    int rows = 0, columns = 0;
    const bool shown = waitUntil(
        [&] {
            const Picture picture = screen(*server, running.result.dir);
            std::vector<int> inRow(picture.height), inColumn(picture.width);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const Rgb at = picture.at(x, y);
                    if (at.r == 255 && at.g == 255 && at.b == 255) ++inRow[y], ++inColumn[x];
                }
            rows = int(std::count_if(inRow.begin(), inRow.end(), [](int n) { return n > 400; }));
            columns =
                int(std::count_if(inColumn.begin(), inColumn.end(), [](int n) { return n > 200; }));
            return rows == 250 && columns == 480;
        },
        10000);
    EXPECT_TRUE(shown) << rows << " white rows, " << columns << " white columns";
    stopProgram(running);
    std::vector<std::string> made;
    for (const std::string &line : lines(readFile(running.result.dir + "/trace.txt")))
        if (line.rfind("window ", 0) == 0) made.push_back(line.substr(0, line.find(" size ")));
    EXPECT_EQ(made,
              (std::vector<std::string>{
                  "window 1 \"Zel 1\" position chosen", "window 2 \"Zel 2\" position chosen",
                  "window 3 \"Zel 3\" position chosen", "window 4 \"Zel 4\" position chosen",
                  "window 5 \"Zel 5\" position chosen", "window 6 \"Zel 6\" position chosen"}));
}
