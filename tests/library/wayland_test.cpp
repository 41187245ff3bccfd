// The library on SDL's Wayland driver, under a private weston nested in an
// Xvfb (weston's X11 backend: a seat with a pointer and a keyboard, and an
// output that is an X window, so that the screen's pixels are the
// compositor's frames); the clipboard reads also under sway, nested so too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clipboard_text.h"
#include "compositor.h"
#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A run on the compositor alone: no X display is offered.
RunOptions runOn(const Compositor &compositor) {
    RunOptions options;
    options.headless = false;
    options.timeoutSeconds = 20;
    options.unset = {"ZEL_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY"};
    options.environment["WAYLAND_DISPLAY"] = compositor.display;
    options.environment["XDG_RUNTIME_DIR"] = compositor.runtimeDir;
    // Under the sanitizers the Wayland runs' leak check leaves out what
    // tests/lsan-wayland.supp names (SDL's Wayland driver and libdecor keep
    // allocations until the process ends) besides tests/lsan.supp.
    if (std::getenv("LSAN_OPTIONS")) {
        options.files["lsan.supp"] = readText(std::string(ZEL_SOURCE_DIR) + "/tests/lsan.supp") +
                                     readText(std::string(ZEL_SOURCE_DIR) + "/tests/lsan-wayland.supp");
        options.environment["LSAN_OPTIONS"] = "suppressions=lsan.supp:print_suppressions=0";
    }
    return options;
}

// A compositor nested in an Xvfb of the suite's own, started once for the
// suite: weston (OnWayland), or sway (OnSway below).
struct Weston {
    static constexpr const char *name = "weston";
    static bool installed() { return compositorInstalled(); }
    static Compositor start(const std::string &display) { return startNestedCompositor(display); }
};
struct Sway {
    static constexpr const char *name = "sway";
    static bool installed() { return swayInstalled(); }
    static Compositor start(const std::string &display) { return startNestedSway(display); }
};

template <class Kind>
class OnNested : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        if (!xserverInstalled() || !Kind::installed()) return;
        server = new XServer(startXServer(false));
        if (server->display.empty()) return;
        compositor = new Compositor(Kind::start(server->display));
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
        if (!xserverInstalled() || !Kind::installed())
            GTEST_SKIP() << "Xvfb or " << Kind::name << " is not installed";
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(compositor->display.empty())
            << Kind::name << " did not start: " << readFile(compositor->log);
    }
    static RunOptions options() { return runOn(*compositor); }
    static inline XServer *server = nullptr;
    static inline Compositor *compositor = nullptr;
};

class OnWayland : public OnNested<Weston> {};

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

// The pixels of the 24 by 24 box of the compositor's output below and right
// of (x, y) that are not black (weston draws the cursor into its output);
// -1 when the output could not be read.
int litBelowAndRight(const XServer &server, const std::string &dir, int x, int y) {
    const Picture picture = screen(server, dir);
    if (!picture.valid()) return -1;
    int lit = 0;
    for (int row = y; row < y + 24 && row < picture.height; ++row)
        for (int column = x; column < x + 24 && column < picture.width; ++column)
            lit += !isBlack(picture.at(column, row));
    return lit;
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

// The black client area of `width` by `height` on the compositor's output
// once it shows, within 10 s: its top-left corner; false when it does not.
bool shownArea(const XServer &server, const std::string &dir, int width, int height, int &left,
               int &top) {
    int right = -1, bottom = -1;
    return waitUntil(
        [&] {
            const Picture picture = screen(server, dir);
            return picture.valid() && blackArea(picture, 100, left, top, right, bottom) &&
                   right - left + 1 == width && bottom - top + 1 == height;
        },
        10000);
}

// Moves weston's pointer to (x, y) on the screen and then runs the xdotool
// commands `then`: weston follows the X pointer's motion in relative steps,
// so from the corner the two pointers share, in small steps. The status of
// xdotool.
int pointAt(const XServer &server, int x, int y, const std::string &then = "") {
    std::string moves = "xdotool mousemove 0 0 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        moves += " mousemove " + std::to_string(x * step / 10) + " " +
                 std::to_string(y * step / 10) + " sleep 0.05";
    int status = 0;
    runOnDisplay(server, moves + (then.empty() ? "" : " " + then), &status);
    return status;
}

// The lines the running program has printed so far.
std::vector<std::string> printed(const RunningProgram &running) {
    return lines(readFile(running.result.dir + "/stdout.txt"));
}

// Whether the running program prints `line` within 10 s.
bool prints(const RunningProgram &running, const std::string &line) {
    return waitUntil(
        [&] {
            for (const std::string &said : printed(running))
                if (said == line) return true;
            return false;
        },
        10000);
}

// Ends the running program when the test leaves early.
struct StopAtEnd {
    RunningProgram &running;
    ~StopAtEnd() { stopProgram(running); }
};

// Ends the running program and reads what it left: its console and trace.
RunResult stopped(RunningProgram &running) {
    stopProgram(running);
    RunResult &result = running.result;
    result.out = readFile(result.dir + "/stdout.txt");
    result.err = readFile(result.dir + "/stderr.txt");
    result.trace = lines(readFile(result.dir + "/trace.txt"));
    return result;
}

// A client of the compositor on the command line: its output, and its
// status in *status.
std::string onCompositor(const Compositor &compositor, const std::string &command,
                         int *status = nullptr) {
    const std::string line = "env -u DISPLAY WAYLAND_DISPLAY='" + compositor.display +
                             "' XDG_RUNTIME_DIR='" + compositor.runtimeDir + "' " + command;
    std::string out;
    FILE *pipe = popen(line.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int code = pclose(pipe);
    if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return out;
}

std::string hashText(const std::string &text) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, textHash(text.data(), text.size()));
    return hex;
}

// Ends the running program as stopped does, and waits until its black
// client area of `width` by `height` has left the screen, so that the next
// program's is not taken for it.
RunResult stoppedAndGone(const XServer &server, RunningProgram &running, int width, int height) {
    RunResult result = stopped(running);
    int left = -1, top = -1, right = -1, bottom = -1;
    const bool gone = waitUntil(
        [&] {
            const Picture picture = screen(server, result.dir);
            return picture.valid() && !(blackArea(picture, 100, left, top, right, bottom) &&
                                        right - left + 1 == width && bottom - top + 1 == height);
        },
        10000);
    EXPECT_TRUE(gone) << "the window of " << width << " by " << height << " stays";
    return result;
}

// The protocol errors the compositor logged (weston's lines, or the error
// events of sway's log of the protocol).
std::vector<std::string> protocolErrors(const Compositor &compositor) {
    std::vector<std::string> errors;
    for (const std::string &line : lines(readFile(compositor.log)))
        if (line.find("error in client communication") != std::string::npos ||
            line.find("protocol error") != std::string::npos ||
            line.find("wl_display@1.error(") != std::string::npos)
            errors.push_back(line);
    return errors;
}

// The bounding box of the pixels that are exactly `colour`, and their count.
struct Area {
    int left = -1, top = -1, right = -1, bottom = -1, count = 0;
    int width() const { return count ? right - left + 1 : 0; }
    int height() const { return count ? bottom - top + 1 : 0; }
};

// The pixels that `wanted` takes in the columns from `left` to `right`.
template <typename Wanted>
Area areaWhere(const Picture &picture, int left, int right, Wanted wanted) {
    Area area;
    for (int y = 0; y < picture.height; ++y)
        for (int x = std::max(left, 0); x <= std::min(right, picture.width - 1); ++x) {
            if (!wanted(picture.at(x, y))) continue;
            if (!area.count++) area.left = area.right = x, area.top = area.bottom = y;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    return area;
}

// The pixels of `colour` in the columns from `left` to `right`.
Area colourAreaIn(const Picture &picture, Rgb colour, int left, int right) {
    return areaWhere(picture, left, right, [&](const Rgb &at) {
        return at.r == colour.r && at.g == colour.g && at.b == colour.b;
    });
}

Area colourArea(const Picture &picture, Rgb colour) {
    return colourAreaIn(picture, colour, 0, picture.width - 1);
}

std::string describe(const Area &area) {
    return std::to_string(area.width()) + "x" + std::to_string(area.height()) + " at " +
           std::to_string(area.left) + "," + std::to_string(area.top) + " (" +
           std::to_string(area.count) + " pixels)";
}

// A point of the client area of `width` by `height` at (left, top) that the
// window shown over it, `above`, leaves uncovered (weston places windows
// where it likes, one over another at times); false when there is none.
bool uncoveredPoint(int left, int top, int width, int height, const Area &above, int &x, int &y) {
    constexpr int kMargin = 10;
    for (y = top + kMargin; y < top + height - kMargin; y += kMargin)
        for (x = left + kMargin; x < left + width - kMargin; x += kMargin)
            if (x < above.left - kMargin || x > above.right + kMargin || y < above.top - kMargin ||
                y > above.bottom + kMargin)
                return true;
    return false;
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

// The input probe on the compositor, its window 1 red and window 2 blue
// (PROBE_MARKED): it prints its key, pointer, focus and entry handler
// calls.
class MarkedProbe {
   public:
    MarkedProbe(const XServer &server, RunOptions options) : server(server) {
        options.environment["PROBE_MARKED"] = "1";
        running = startProgram(std::string(ZEL_BINARY_DIR) + "/tests/input_probe", "", options);
    }
    // Ends the probe, and waits until its windows have left the screen, so
    // that the next probe's are not taken for them.
    ~MarkedProbe() {
        stopProgram(running);
        waitUntil(
            [&] {
                const Picture picture = screen(server, running.result.dir);
                return picture.valid() && colourArea(picture, kRed).count == 0 &&
                       colourArea(picture, kBlue).count == 0;
            },
            10000);
    }
    std::vector<std::string> console() const { return printed(running); }
    // The lines printed that start with one of `kinds`.
    std::vector<std::string> of(const std::vector<std::string> &kinds) const {
        std::vector<std::string> kept;
        for (const std::string &line : console())
            for (const std::string &kind : kinds)
                if (line.rfind(kind, 0) == 0) kept.push_back(line);
        return kept;
    }
    // Window `window`'s last state of a kind ("focus " or "entry "): 1 or
    // 0, -1 before any.
    int last(const std::string &kind, int window) const {
        int state = -1;
        for (const std::string &line : of({kind})) {
            int said = 0, now = 0;
            if (std::sscanf(line.c_str() + kind.size(), "%d %d", &said, &now) == 2 &&
                said == window)
                state = now;
        }
        return state;
    }
    // Waits until both windows show, one of them whole: the screen then.
    bool waitForWindows(Picture &picture) const {
        return waitUntil(
            [&] {
                picture = screen(server, running.result.dir);
                const Area red = colourArea(picture, kRed), blue = colourArea(picture, kBlue);
                const auto whole = [](const Area &area) {
                    return area.width() == 240 && area.height() == 160 &&
                           area.count >= 240 * 160 - 32 * 32;
                };
                return red.count > 2000 && blue.count > 2000 && (whole(red) || whole(blue));
            },
            10000);
    }
    // Gives `window` the keyboard focus by a click on it, once both show
    // (weston gives it to each window as it maps); false when it did not
    // come.
    bool focusByClick(int window) const;
    // The window weston gave the focus last, once it has given it to each
    // as it mapped (a gain, a loss and a gain); 0 when it did not. A click
    // does not serve while a modifier is held: weston's click to activate
    // is a binding without modifiers.
    int focusOfBoth() const {
        int window = 0;
        waitUntil(
            [&] {
                const std::vector<std::string> focus = of({"focus "});
                window = 0;
                if (focus.size() >= 3) std::sscanf(focus.back().c_str(), "focus %d 1", &window);
                return window != 0;
            },
            10000);
        return window;
    }
    static Rgb colourOf(int window) { return window == 1 ? kRed : kBlue; }
    static constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};
    const XServer &server;
    RunningProgram running;
};

// A point of `picture` well inside the pixels of `colour` (a square of 15
// by 15 around it all of that colour), nearest to their middle, from which
// (dx, dy) further is too; false when there is none.
bool pointIn(const Picture &picture, Rgb colour, int &x, int &y, int dx = 0, int dy = 0) {
    const Area area = colourArea(picture, colour);
    const auto is = [&](int px, int py) {
        for (int sy = py - 7; sy <= py + 7; ++sy)
            for (int sx = px - 7; sx <= px + 7; ++sx) {
                if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) return false;
                const Rgb at = picture.at(sx, sy);
                if (at.r != colour.r || at.g != colour.g || at.b != colour.b) return false;
            }
        return true;
    };
    const int middleX = (area.left + area.right) / 2, middleY = (area.top + area.bottom) / 2;
    long best = -1;
    for (int py = area.top; area.count && py <= area.bottom; py += 3)
        for (int px = area.left; px <= area.right; px += 3) {
            const long distance =
                long(px - middleX) * (px - middleX) + long(py - middleY) * (py - middleY);
            if ((best < 0 || distance < best) && is(px, py) && is(px + dx, py + dy))
                best = distance, x = px, y = py;
        }
    return best >= 0;
}

bool MarkedProbe::focusByClick(int window) const {
    Picture picture;
    int x = -1, y = -1;
    if (!waitForWindows(picture) || !pointIn(picture, colourOf(window), x, y)) return false;
    if (pointAt(server, x, y, "click 1") != 0) return false;
    return waitUntil([&] { return last("focus ", window) == 1 && last("focus ", 3 - window) != 1; },
                     10000);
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

// With libdecor's frame the window's one frame shows once the compositor
// has configured the window: the client area is template's frame exactly,
// and nothing black is left around it inside the decoration (before the
// configure is applied, the frame's surfaces show as one black box, 48 by
// 72 pixels larger than the client area).
TEST_F(OnWayland, TheDecoratedWindowShowsItsFrameExactly) {
    ASSERT_EQ(access("/usr/lib/x86_64-linux-gnu/libdecor/plugins-1/libdecor-cairo.so", R_OK), 0)
        << "libdecor-0-plugin-1-cairo is not installed";
    const Picture frame =
        loadPng(std::string(ZEL_SOURCE_DIR) + "/tests/programs/frames/template/template.png");
    ASSERT_EQ(frame.width, 250);
    ASSERT_EQ(frame.height, 300);
    RunningProgram running = startProgram(programPath("template"), "", options());
    int left = -1, top = -1, right = -1, bottom = -1, differing = -1;
    const bool shown = waitUntil(
        [&] {
            const Picture picture = screen(*server, running.result.dir);
            if (!picture.valid() || !blackArea(picture, 100, left, top, right, bottom) ||
                right - left + 1 != frame.width || bottom - top + 1 != frame.height)
                return false;
            differing = 0;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    const Rgb want = frame.at(x, y), got = picture.at(left + x, top + y);
                    differing += want.r != got.r || want.g != got.g || want.b != got.b;
                }
            return differing == 0;
        },
        10000);
    stopProgram(running);
    EXPECT_TRUE(shown) << "black area " << left << "," << top << " to " << right << "," << bottom
                       << ", pixels unlike the frame: " << differing;
}

// A client cannot move the pointer on Wayland: zelWarpPointer returns 0
// (one line in the debug build) and the pointer stays. The captured pointer
// (pointer constraints and relative motion) reports movements alone, and
// cursor shapes are taken without a protocol error: the arrow shows under
// the pointer, the hidden shape leaves the window's pixels there.
TEST_F(OnWayland, TheCursorCalls) {
    RunningProgram running = startProgram(programPath("pointer_pad_probe"), "", options());
    StopAtEnd stop{running};
    int left = -1, top = -1;
    ASSERT_TRUE(shownArea(*server, running.result.dir, 320, 240, left, top));
    // A click for the keyboard's focus, at (160, 120) of the client area.
    EXPECT_EQ(pointAt(*server, left + 160, top + 120, "click 1"), 0);
    ASSERT_TRUE(prints(running, "move 1 160 120")) << readFile(running.result.dir + "/stdout.txt");
    // weston draws the cursor into its output: the pixels of the box below
    // and right of the pointer's hot spot that are not the client area's
    // black.
    const auto cursorPixels = [&] {
        return litBelowAndRight(*server, running.result.dir, left + 160, top + 120);
    };
    EXPECT_TRUE(waitUntil([&] { return cursorPixels() > 20; }, 10000)) << cursorPixels();
    int status = 0;
    runOnDisplay(*server, "xdotool key w", &status);
    EXPECT_TRUE(prints(running, "warp 0"));
    // Every shape, the hidden one last.
    for (int shape = 1; shape <= 12; ++shape) runOnDisplay(*server, "xdotool key n");
    EXPECT_TRUE(prints(running, "shape 100 1"));
    EXPECT_TRUE(waitUntil([&] { return cursorPixels() == 0; }, 10000)) << cursorPixels();
    runOnDisplay(*server, "xdotool key c");
    ASSERT_TRUE(prints(running, "capture 1"));
    const int moves[][2] = {{10, 5}, {-3, 7}, {0, -1}, {25, -20}};
    for (const auto &move : moves) {
        const std::string delta =
            "delta 1 " + std::to_string(move[0]) + " " + std::to_string(move[1]);
        runOnDisplay(*server, "xdotool mousemove_relative -- " + std::to_string(move[0]) + " " +
                                  std::to_string(move[1]));
        EXPECT_TRUE(prints(running, delta)) << delta;
    }
    runOnDisplay(*server, "xdotool key u");
    EXPECT_TRUE(prints(running, "release 1"));
    RunResult run = stopped(running);
    std::vector<std::string> said;
    for (const std::string &line : lines(run.out))
        if (line.rfind("move ", 0) != 0) said.push_back(line);
    std::vector<std::string> expected = {"warp 0"};
    for (int shape = 1; shape <= 11; ++shape)
        expected.push_back("shape " + std::to_string(shape) + " 1");
    expected.push_back("shape 100 1");
    expected.push_back("capture 1");
    for (const auto &move : moves)
        expected.push_back("delta 1 " + std::to_string(move[0]) + " " + std::to_string(move[1]));
    expected.push_back("release 1");
    EXPECT_EQ(said, expected);
    const std::string refusal =
        "zel: zelWarpPointer ignored: the compositor lets no program move the pointer (Wayland)";
#ifdef NDEBUG
    EXPECT_EQ(lines(run.err), std::vector<std::string>{}) << run.err;
#else
    EXPECT_EQ(lines(run.err), std::vector<std::string>{refusal}) << run.err;
#endif
    EXPECT_EQ(traceLines(run, "ignored zelWarpPointer"),
              std::vector<std::string>{"ignored zelWarpPointer: the compositor lets no program "
                                       "move the pointer (Wayland)"});
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// weston gives the keyboard focus to the part of a window clicked: after a
// click on the title bar, the decoration's surface. The window is still the
// active one and its keys still reach the program, as on X11: before a
// click in the client area brings the focus back, and after.
TEST_F(OnWayland, KeysReachTheWindowAfterAClickOnItsTitleBar) {
    RunningProgram running = startProgram(programPath("keymouse"), "", options());
    StopAtEnd stop{running};
    int left = -1, top = -1;
    ASSERT_TRUE(shownArea(*server, running.result.dir, 400, 200, left, top));
    const std::string b = "handler key 1 98 ";
    struct Step {
        const char *what;
        int x, y;  // in the client area's coordinates
        const char *then;
    };
    const Step steps[] = {
        {"a click in the client area", 200, 100, "click 1"},
        {"a click at the left end of the title bar", 10, -12, "click 1"},
        {"the pointer back in the client area", 200, 100, ""},
        {"a click in the client area again", 200, 100, "click 1"},
    };
    int keys = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(pointAt(*server, left + step.x, top + step.y, step.then), 0);
        runOnDisplay(*server, "xdotool key b");
        keys += 2;  // pressed and released
        EXPECT_TRUE(
            waitUntil([&] { return countTraceLines(running.result.dir, b) >= keys; }, 10000))
            << countTraceLines(running.result.dir, b) << " key handler calls for b";
    }
    RunResult run = stopped(running);
    EXPECT_EQ(traceLines(run, b).size(), size_t(keys));
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// On an output at scale 2 the monitor's content scale is 2, and a window
// draws at its size in logical pixels: the library asks for no high-density
// frame buffer, so template's 250 by 300 client area (a frame buffer of
// that size) shows on 500 by 600 pixels of the output, scaled by the
// compositor.
TEST(OnScaledWayland, TheOutputsScaleIsTheContentScale) {
    if (!xserverInstalled() || !compositorInstalled())
        GTEST_SKIP() << "Xvfb or weston is not installed";
    struct Servers {
        XServer server = startXServer(false);
        Compositor scaled;
        ~Servers() {
            stopCompositor(scaled);
            stopXServer(server);
        }
    } servers;
    const XServer &server = servers.server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    servers.scaled = startNestedCompositor(server.display, 2);
    const Compositor &scaled = servers.scaled;
    ASSERT_FALSE(scaled.display.empty()) << "weston did not start";
    const RunOptions options = runOn(scaled);
    RunResult run = runProgram(std::string(ZEL_BINARY_DIR) + "/tests/window_control_probe",
                               "frames 2\nkey 1 m down\nframes 2\nclose 1\nclose 2\n", options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> monitors;
    for (const std::string &line : lines(run.out))
        if (line.rfind("monitor", 0) == 0) monitors.push_back(line);
    EXPECT_EQ(monitors,
              (std::vector<std::string>{
                  "monitors 1", "monitor 0 0 0 512 384 work 0 0 512 384 scale 2 name none"}))
        << run.out;

    RunningProgram running = startProgram(programPath("template"), "", options);
    StopAtEnd stop{running};
    int left = -1, top = -1;
    EXPECT_TRUE(shownArea(server, running.result.dir, 500, 600, left, top));
    stopProgram(running);
    EXPECT_EQ(protocolErrors(scaled), std::vector<std::string>{});
}

// Wayland takes a client's clipboard only with the serial of an input
// event: a text set before the program's window had a click or a key is
// kept, zelSetClipboardText returns 2, and other clients do not see it
// until the first click, from which wl-paste pastes it whole, also through
// a reader slower than the pipe.
TEST_F(OnWayland, TheClipboardIsOfferedFromTheFirstInput) {
    ASSERT_EQ(access("/usr/bin/wl-paste", X_OK), 0) << "wl-clipboard is not installed";
    for (size_t bytes : {size_t(1000), size_t(1) << 20}) {
        SCOPED_TRACE("offer of " + std::to_string(bytes) + " bytes");
        const std::string text = clipboardText(bytes);
        RunOptions offer = options();
        offer.fifos = {"go"};
        offer.arguments = {"offer", std::to_string(bytes), "go"};
        RunningProgram running =
            startProgram(std::string(ZEL_BINARY_DIR) + "/tests/clipboard_probe", "", offer);
        StopAtEnd stop{running};
        ASSERT_TRUE(prints(running, "offer 2")) << readFile(running.result.dir + "/stdout.txt");
        // Not yet the probe's: no selection, or one before (weston keeps
        // the last text of a client that went).
        int status = -1;
        EXPECT_TRUE(onCompositor(*compositor, "timeout 10 wl-paste -n 2>/dev/null", &status) !=
                    text);
        // The probe goes on to its loop, and is clicked.
        int fifo = -1;
        ASSERT_TRUE(waitUntil([&] {
            return (fifo = open((running.result.dir + "/go").c_str(), O_WRONLY | O_NONBLOCK)) >= 0;
        }));
        close(fifo);
        ASSERT_TRUE(prints(running, "looping"));
        int left = -1, top = -1;
        ASSERT_TRUE(shownArea(*server, running.result.dir, 240, 160, left, top));
        EXPECT_EQ(pointAt(*server, left + 120, top + 80, "click 1"), 0);
        ASSERT_TRUE(prints(running, "clicked"));
        for (const char *reader :
             {"timeout 10 wl-paste -n", "timeout 10 wl-paste -n | (sleep 0.3; cat)"}) {
            SCOPED_TRACE(reader);
            const std::string pasted = onCompositor(*compositor, reader, &status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(pasted.size(), text.size());
            EXPECT_TRUE(pasted == text);
        }
        RunResult run = stoppedAndGone(*server, running, 240, 160);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

namespace {

// The compositors where the program's read of another client's text is the
// library's own: sway, nested in an Xvfb as weston is.
class OnSway : public OnNested<Sway> {};

// wl-copy offers a text of 1 MiB; the program, its window focused by a
// click, reads its size and then the text whole.
void readsALargeOfferOfAnotherClient(const XServer &server, const Compositor &compositor) {
    ASSERT_EQ(access("/usr/bin/wl-copy", X_OK), 0) << "wl-clipboard is not installed";
    const std::string text = clipboardText(size_t(1) << 20);
    RunOptions click = runOn(compositor);
    click.arguments = {"click"};
    click.files = {{"offer.txt", text}};
    RunningProgram clicks =
        startProgram(std::string(ZEL_BINARY_DIR) + "/tests/clipboard_probe", "", click);
    StopAtEnd stop{clicks};
    int left = -1, top = -1;
    ASSERT_TRUE(shownArea(server, clicks.result.dir, 240, 160, left, top));
    int status = -1;
    onCompositor(compositor, "wl-copy < '" + clicks.result.dir + "/offer.txt'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pointAt(server, left + 120, top + 80, "click 1"), 0);
    const std::string size = std::to_string(text.size() + 1);
    const std::string read = "paste " + size + " " + size + " " + hashText(text);
    EXPECT_TRUE(prints(clicks, read)) << readFile(clicks.result.dir + "/stdout.txt");
    RunResult run = stoppedAndGone(server, clicks, 240, 160);
    EXPECT_EQ(run.err, "");
    onCompositor(compositor, "wl-copy --clear");
    EXPECT_EQ(protocolErrors(compositor), std::vector<std::string>{});
}

// Owners of the data source probe: one that never completes its paste
// makes the read fail with one line, never a success with nothing, as on
// X11; one that pauses between pieces, for less than the wait for a piece,
// gives its text whole.
void aReadOfAnOwnerThatPausesOrStops(const XServer &server, const Compositor &compositor) {
    struct Case {
        const char *mode;
        std::string out, err;
    };
    const std::string slow = clipboardText(64 * 1024);
    const std::string size = std::to_string(slow.size() + 1);
    const std::string failed = "zel: zelGetClipboardText failed: ";
    const Case cases[] = {
        {"silent", "paste 0", failed + "the clipboard's owner did not answer within 2 s"},
        {"stall", "paste 0", failed + "the clipboard's owner stopped sending for 2 s"},
        {"slow", "paste " + size + " " + size + " " + hashText(slow), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        RunOptions click = runOn(compositor);
        click.arguments = {"click"};
        RunningProgram reader =
            startProgram(std::string(ZEL_BINARY_DIR) + "/tests/clipboard_probe", "", click);
        StopAtEnd stopReader{reader};
        int left = -1, top = -1;
        ASSERT_TRUE(shownArea(server, reader.result.dir, 240, 160, left, top));
        RunOptions own = runOn(compositor);
        own.arguments = {"--own", c.mode};
        RunningProgram owner =
            startProgram(std::string(ZEL_BINARY_DIR) + "/tests/data_source", "", own);
        StopAtEnd stopOwner{owner};
        ASSERT_TRUE(prints(owner, "shown")) << readFile(owner.result.dir + "/stderr.txt");
        Area magenta;
        ASSERT_TRUE(waitUntil(
            [&] {
                magenta = colourArea(screen(server, owner.result.dir), Rgb{255, 0, 255});
                return magenta.width() == 200 && magenta.height() == 120;
            },
            10000))
            << describe(magenta);
        EXPECT_EQ(pointAt(server, magenta.left + 100, magenta.top + 60, "click 1"), 0);
        ASSERT_TRUE(prints(owner, "owning"));
        int x = -1, y = -1;
        ASSERT_TRUE(uncoveredPoint(left, top, 240, 160, magenta, x, y));
        EXPECT_EQ(pointAt(server, x, y, "click 1"), 0);
        EXPECT_TRUE(waitUntil([&] { return !printed(reader).empty(); }, 10000));
        RunResult run = stoppedAndGone(server, reader, 240, 160);
        EXPECT_EQ(lines(run.out), std::vector<std::string>{c.out});
        EXPECT_EQ(lines(run.err),
                  c.err.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.err});
        stopProgram(owner);
    }
    EXPECT_EQ(protocolErrors(compositor), std::vector<std::string>{});
}

// The pixels of full red whose green and blue are equal: a red window,
// opaque or blended over sway's grey background.
Area redArea(const Picture &picture) {
    return areaWhere(picture, 0, picture.width - 1,
                     [](const Rgb &at) { return at.r == 255 && at.g == at.b && at.g != 255; });
}

}  // namespace

TEST_F(OnSway, TheProgramReadsALargeOfferOfAnotherClient) {
    readsALargeOfferOfAnotherClient(*server, *compositor);
}

TEST_F(OnSway, AnOwnerThatPausesGivesItsTextWholeAndOneThatStopsOneLine) {
    aReadOfAnOwnerThatPausesOrStops(*server, *compositor);
}

// The alpha probe's frame, cleared to red with alpha 0.25, shows pure red
// as on X11: the surface's alpha bits are the program's to draw with, never
// the window's transparency (Mesa's software path offers no opaque
// presentation, and sway blends such a frame with what lies below). The
// program finds its OpenGL state as it left it before the swap, without an
// error, in either profile, and in a context that says it is OpenGL 2.1
// (whose framebuffers and discard are extensions').
TEST_F(OnSway, AFrameWithAlphaBelowOneShowsOpaqueAndTheProgramKeepsItsState) {
    const std::string state =
        "framebuffers program's program's draw front scissor 1 0 0 1 1 mask 1 0 1 0 clear 0.00 "
        "0.00 1.00 0.50 discard 1 error 0x0";
    const struct {
        const char *profile, *version;
    } cases[] = {{"compatibility", ""}, {"core", ""}, {"compatibility", "2.1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.version);
        RunOptions run = options();
        run.arguments = {c.profile};
        if (*c.version) run.environment["MESA_GL_VERSION_OVERRIDE"] = c.version;
        RunningProgram probe =
            startProgram(std::string(ZEL_BINARY_DIR) + "/tests/alpha_probe", "", run);
        StopAtEnd stop{probe};
        Picture picture;
        Area red;
        ASSERT_TRUE(waitUntil(
            [&] {
                picture = screen(*server, probe.result.dir);
                red = redArea(picture);
                return red.width() == 160 && red.height() == 120;
            },
            10000))
            << describe(red);
        const Area pure = colourArea(picture, Rgb{255, 0, 0});
        EXPECT_EQ(pure.count, red.count) << describe(pure) << " of " << describe(red);
        EXPECT_EQ(red.count, 160 * 120) << describe(red);
        EXPECT_TRUE(prints(probe, state)) << readFile(probe.result.dir + "/stdout.txt");
        RunResult result = stopped(probe);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(
            waitUntil([&] { return redArea(screen(*server, result.dir)).count == 0; }, 10000))
            << "the window stays";
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// Not run: weston serves, of the offers of one selection it sends a client,
// only the last, which goes to the client's first data device, SDL's; so
// the library's own read (bounded waits for each piece) gets nothing there,
// and SDL 2.26's read, which gives up on an owner silent for 14 ms, is
// used: under load (a busy wl-copy) the text comes back empty or cut, as
// the header says.
TEST_F(OnWayland, DISABLED_TheProgramReadsALargeOfferOfAnotherClient) {
    readsALargeOfferOfAnotherClient(*server, *compositor);
}

// Not run, for the reason the large read above is not: on weston the text
// is read through SDL, which gives "" after 14 ms of silence, the stalled
// owner's first 4 KiB as if whole, and the pausing owner's first piece.
TEST_F(OnWayland, DISABLED_AnOwnerThatPausesGivesItsTextWholeAndOneThatStopsOneLine) {
    aReadOfAnOwnerThatPausesOrStops(*server, *compositor);
}

// Another client drags files onto the program's window: the drop handler
// hears each file's path, its percent escapes decoded, and nothing of a URI
// that is no local file. The compositor tells a client's drags to one of
// its data devices, the library's (made after SDL's), which takes them.
TEST_F(OnWayland, FilesDraggedFromAnotherClientReachTheDropHandler) {
    RunningProgram target =
        startProgram(std::string(ZEL_BINARY_DIR) + "/tests/text_probe", "", options());
    StopAtEnd stopTarget{target};
    int left = -1, top = -1;
    ASSERT_TRUE(shownArea(*server, target.result.dir, 240, 160, left, top));
    RunOptions drag = options();
    drag.arguments = {"file:///tmp/two%20words/100%25%C3%A9.txt",
                      "https://example.com/page",
                      "# a comment",
                      "file:///tmp/cut%2",
                      "file:///tmp/nul%00",
                      "file://localhost/etc/hostname",
                      "file://elsewhere/etc/passwd"};
    RunningProgram source =
        startProgram(std::string(ZEL_BINARY_DIR) + "/tests/data_source", "", drag);
    StopAtEnd stopSource{source};
    ASSERT_TRUE(prints(source, "shown")) << readFile(source.result.dir + "/stderr.txt");
    Area magenta;
    ASSERT_TRUE(waitUntil(
        [&] {
            magenta = colourArea(screen(*server, source.result.dir), Rgb{255, 0, 255});
            return magenta.width() == 200 && magenta.height() == 120;
        },
        10000))
        << describe(magenta);
    const int fromX = magenta.left + 100, fromY = magenta.top + 60;
    int toX = -1, toY = -1;
    ASSERT_TRUE(uncoveredPoint(left, top, 240, 160, magenta, toX, toY));
    std::string moves = "mousedown 1 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        moves += " mousemove " + std::to_string(fromX + (toX - fromX) * step / 10) + " " +
                 std::to_string(fromY + (toY - fromY) * step / 10) + " sleep 0.05";
    EXPECT_EQ(pointAt(*server, fromX, fromY, moves + " sleep 0.2 mouseup 1"), 0);
    EXPECT_TRUE(prints(source, "finished")) << readFile(source.result.dir + "/stdout.txt");
    const std::vector<std::string> drops = {"drop 1 /tmp/two words/100%\xc3\xa9.txt",
                                            "drop 1 /etc/hostname"};
    EXPECT_TRUE(prints(target, drops.back()));
    RunResult run = stoppedAndGone(*server, target, 240, 160);
    std::vector<std::string> dropped;
    for (const std::string &line : lines(run.out))
        if (line.rfind("drop ", 0) == 0) dropped.push_back(line);
    EXPECT_EQ(dropped, drops) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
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

// A key held down since before the program started: the compositor lists it
// when a window gains the keyboard focus, and SDL makes up a press of it
// when it is a modifier; that is no press the program saw, and so its
// release is none either. A key typed after it is reported as usual.
TEST_F(OnWayland, KeyHeldSinceBeforeTheWindowOpenedIsNoPress) {
    for (const char *key : {"b", "Escape", "Shift_L"}) {  // xdotool's names
        SCOPED_TRACE(key);
        struct LetGo {
            const XServer &server;
            const std::string key;
            ~LetGo() { runOnDisplay(server, "xdotool keyup " + key); }
        } letGo{*server, key};
        int status = 0;
        runOnDisplay(*server, std::string("xdotool mousemove 0 0 keydown ") + key, &status);
        ASSERT_EQ(status, 0);
        MarkedProbe probe(*server, options());
        const int focused = probe.focusOfBoth();
        ASSERT_NE(focused, 0) << testing::PrintToString(probe.console());
        runOnDisplay(*server, std::string("xdotool keyup ") + key + " key c", &status);
        EXPECT_EQ(status, 0);
        const std::string released = "key " + std::to_string(focused) + " 99 2";
        EXPECT_TRUE(waitUntil([&] { return probe.of({"key "}).size() >= 2; }, 10000));
        EXPECT_EQ(probe.of({"key ", "syskey "}),
                  (std::vector<std::string>{"key " + std::to_string(focused) + " 99 1", released}));
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// A key held in the window repeats: Wayland leaves the repeat to the
// client (SDL, at the compositor's rate), and each repeat reaches the
// handler as a repeat of the key pressed, until its release.
TEST_F(OnWayland, AKeyHeldInTheWindowRepeatsUntilLetGo) {
    MarkedProbe probe(*server, options());
    const int focused = 2;
    ASSERT_TRUE(probe.focusByClick(focused)) << testing::PrintToString(probe.console());
    for (const char *key : {"c", "Escape"}) {  // a printable key and a named one
        SCOPED_TRACE(key);
        const size_t before = probe.of({"key ", "syskey "}).size();
        const auto since = [&] {
            const std::vector<std::string> all = probe.of({"key ", "syskey "});
            return std::vector<std::string>(all.begin() + long(before), all.end());
        };
        struct LetGo {
            const XServer &server;
            const std::string key;
            ~LetGo() { runOnDisplay(server, "xdotool keyup " + key); }
        } letGo{*server, key};
        runOnDisplay(*server, std::string("xdotool keydown ") + key);
        const auto repeated = [&] {
            const std::vector<std::string> said = since();
            return said.size() >= 3 && said[1].size() > 2 &&
                   said[1].compare(said[1].size() - 2, 2, " 3") == 0;
        };
        EXPECT_TRUE(waitUntil(repeated, 10000)) << testing::PrintToString(since());
        runOnDisplay(*server, std::string("xdotool keyup ") + key);
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::vector<std::string> said = since();
                return !said.empty() && said.back().compare(said.back().size() - 2, 2, " 2") == 0;
            },
            10000));
        const std::vector<std::string> said = since();
        ASSERT_GE(said.size(), 3u);
        const std::string of = said.front().substr(0, said.front().size() - 1);
        EXPECT_EQ(said.front(), of + "1");
        for (size_t i = 1; i + 1 < said.size(); ++i) EXPECT_EQ(said[i], of + "3");
        EXPECT_EQ(said.back(), of + "2");
        const std::string window = std::to_string(focused);
        if (std::string(key) == "c")
            EXPECT_EQ(of, "key " + window + " 99 ");
        else
            EXPECT_EQ(of.rfind("syskey " + window + " ", 0), 0u) << of;
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// The first thing that reaches a window without the focus is a drag with
// the left button: the click that gives the window the focus is the
// program's press, and the motion and the release follow it, 60 pixels
// further each way.
TEST_F(OnWayland, FirstDragIntoAWindowWithoutTheFocusReachesTheHandlers) {
    MarkedProbe probe(*server, options());
    const int focused = 1, other = 2;
    ASSERT_TRUE(probe.focusByClick(focused)) << testing::PrintToString(probe.console());
    Picture picture;
    ASSERT_TRUE(probe.waitForWindows(picture));
    int x = -1, y = -1;
    ASSERT_TRUE(pointIn(picture, MarkedProbe::colourOf(other), x, y, 60, 60))
        << "no room in window " << other;
    const size_t before = probe.of({"click ", "drag "}).size();
    EXPECT_EQ(pointAt(*server, x, y,
                      "mousedown 1 mousemove " + std::to_string(x + 60) + " " +
                          std::to_string(y + 60) + " mouseup 1"),
              0);
    const std::string window = std::to_string(other);
    EXPECT_TRUE(waitUntil([&] { return probe.of({"click " + window + " 1 "}).size() == 1; }, 10000))
        << testing::PrintToString(probe.console());
    const std::vector<std::string> all = probe.of({"click ", "drag "});
    const std::vector<std::string> pointer(all.begin() + long(before), all.end());
    ASSERT_FALSE(pointer.empty());
    // Where the press was in the window's client area.
    int pressX = -1, pressY = -1;
    ASSERT_EQ(std::sscanf(pointer.front().c_str(), ("click " + window + " 0 1 %d %d").c_str(),
                          &pressX, &pressY),
              2)
        << pointer.front();
    EXPECT_TRUE(pressX >= 0 && pressX + 60 < 240 && pressY >= 0 && pressY + 60 < 160)
        << pressX << "," << pressY;
    const std::string released = std::to_string(pressX + 60) + " " + std::to_string(pressY + 60);
    EXPECT_EQ(pointer,
              (std::vector<std::string>{pointer.front(), "drag " + window + " 1 " + released,
                                        "click " + window + " 1 1 " + released}));
    EXPECT_TRUE(waitUntil([&] { return probe.last("focus ", other) == 1; }, 10000));
    EXPECT_EQ(probe.last("focus ", focused), 0);
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

// The keyboard focus follows a click from one window of the program to the
// other, each change heard as the old window's loss and then the new one's
// gain; the pointer's entry follows it off both windows, into 1, over to
// 2 and off again (the compositor's pointer passes in steps, so only where
// it ends is looked at, and each window's entries and exits alternate).
TEST_F(OnWayland, FocusAndPointerEntryMoveBetweenTwoWindows) {
    MarkedProbe probe(*server, options());
    const int first = 1;
    ASSERT_TRUE(probe.focusByClick(first)) << testing::PrintToString(probe.console());
    Picture picture;
    for (const int window : {3 - first, first}) {
        SCOPED_TRACE("a click on window " + std::to_string(window));
        const size_t before = probe.of({"focus "}).size();
        ASSERT_TRUE(probe.waitForWindows(picture));
        int x = -1, y = -1;
        ASSERT_TRUE(pointIn(picture, MarkedProbe::colourOf(window), x, y));
        EXPECT_EQ(pointAt(*server, x, y, "click 1"), 0);
        EXPECT_TRUE(waitUntil([&] { return probe.last("focus ", window) == 1; }, 10000));
        const std::vector<std::string> focus = probe.of({"focus "});
        EXPECT_EQ(std::vector<std::string>(focus.begin() + long(before), focus.end()),
                  (std::vector<std::string>{"focus " + std::to_string(3 - window) + " 0",
                                            "focus " + std::to_string(window) + " 1"}));
    }
    ASSERT_TRUE(probe.waitForWindows(picture));
    const Area red = colourArea(picture, MarkedProbe::kRed);
    const Area blue = colourArea(picture, MarkedProbe::kBlue);
    // Off both windows: a corner of the output below the panel, away from
    // both (and the title bar above window 1).
    int offX = -1, offY = -1;
    for (const auto &corner : {std::make_pair(1015, 760), std::make_pair(8, 760),
                               std::make_pair(1015, 60), std::make_pair(8, 60)}) {
        const auto away = [&](const Area &area) {
            return corner.first < area.left - 40 || corner.first > area.right + 40 ||
                   corner.second < area.top - 60 || corner.second > area.bottom + 40;
        };
        if (away(red) && away(blue)) {
            offX = corner.first, offY = corner.second;
            break;
        }
    }
    ASSERT_GE(offX, 0) << "the windows cover every corner";
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(pointIn(picture, MarkedProbe::kRed, x1, y1));
    ASSERT_TRUE(pointIn(picture, MarkedProbe::kBlue, x2, y2));
    struct Step {
        const char *what;
        int x, y;
        int in1, in2;  // the entry states where it ends
    };
    const Step steps[] = {{"off both", offX, offY, 0, 0},
                          {"into window 1", x1, y1, 1, 0},
                          {"over to window 2", x2, y2, 0, 1},
                          {"off again", offX, offY, 0, 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(pointAt(*server, step.x, step.y), 0);
        const auto state = [&](int window) { return std::max(probe.last("entry ", window), 0); };
        EXPECT_TRUE(waitUntil([&] { return state(1) == step.in1 && state(2) == step.in2; }, 10000))
            << testing::PrintToString(probe.of({"entry "}));
    }
    for (const int window : {1, 2}) {
        int was = 0;
        for (const std::string &line : probe.of({"entry " + std::to_string(window) + " "})) {
            const int now = line.back() - '0';
            EXPECT_NE(now, was) << "window " << window << " twice " << line;
            was = now;
        }
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

namespace {

// An Xvfb and a weston of their own, the keyboard's layout set on both (the
// compositor takes the X server's when it starts), and the text probe on
// them, its window clicked for the keyboard's focus.
struct TypingDesktop {
    XServer server = startXServer(false);
    Compositor compositor;
    RunningProgram running;
    TypingDesktop(const std::string &layout, const std::string &variant) {
        if (!server.display.empty())
            compositor = startNestedCompositor(server.display, 1, layout, variant);
    }
    ~TypingDesktop() {
        stopProgram(running);
        stopCompositor(compositor);
        stopXServer(server);
    }
    // Starts the probe and gives its window the focus; false when it did
    // not show.
    bool start() {
        RunOptions options = runOn(compositor);
        // SDL composes dead keys with the locale's compose table.
        options.environment["LC_ALL"] = "C.UTF-8";
        running = startProgram(std::string(ZEL_BINARY_DIR) + "/tests/text_probe", "", options);
        int left = -1, top = -1;
        if (!shownArea(server, running.result.dir, 240, 160, left, top)) return false;
        return pointAt(server, left + 120, top + 80, "click 1") == 0;
    }
    std::vector<std::string> console() const { return printed(running); }
};

}  // namespace

// On the French layout (with a Russian one as its second group): the
// Latin-1 letter e acute (a key of its own) reaches the keyboard handler
// and the text handler; the Cyrillic zhe (the second group's) and the euro
// sign (AltGr+E) reach the text handler alone, as UTF-8.
TEST(OnWaylandTyping, TypedTextBeyondLatin1ReachesTheTextHandler) {
    if (!xserverInstalled() || !compositorInstalled())
        GTEST_SKIP() << "Xvfb or weston is not installed";
    TypingDesktop desktop("fr,ru", "");
    ASSERT_FALSE(desktop.compositor.display.empty()) << "weston did not start";
    ASSERT_TRUE(desktop.start());
    runOnDisplay(desktop.server, "xdotool type --delay 100 '\xC3\xA9\xD0\xB6\xE2\x82\xAC'");
    ASSERT_TRUE(prints(desktop.running, "text 1 \xE2\x82\xAC"))
        << testing::PrintToString(desktop.console());
    runOnDisplay(desktop.server, "xdotool key --delay 100 Escape");  // a named key: no text
    RunResult run = stopped(desktop.running);
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"key 1 233 1", "text 1 \xC3\xA9", "key 1 233 2",
                                        "text 1 \xD0\xB6", "text 1 \xE2\x82\xAC"}));
    EXPECT_EQ(protocolErrors(desktop.compositor), std::vector<std::string>{});
}

// A dead key of the US international layout, then a letter: weston 10
// offers no text-input protocol SDL speaks (text-input-v1 alone), so SDL
// composes them with the locale's compose table; the composed character
// reaches the text handler alone, and the keyboard handler hears neither
// key, as on X11.
TEST(OnWaylandTyping, DeadKeyComposesThroughTheInputMethod) {
    if (!xserverInstalled() || !compositorInstalled())
        GTEST_SKIP() << "Xvfb or weston is not installed";
    TypingDesktop desktop("us", "intl");
    ASSERT_FALSE(desktop.compositor.display.empty()) << "weston did not start";
    ASSERT_TRUE(desktop.start());
    // Then a plain e, and the e acute of the layout's AltGr+E, which are
    // keys again.
    runOnDisplay(desktop.server, "xdotool key --delay 100 dead_acute e e eacute");
    ASSERT_TRUE(prints(desktop.running, "key 1 233 2"))
        << testing::PrintToString(desktop.console());
    RunResult run = stopped(desktop.running);
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"text 1 \xC3\xA9", "key 1 101 1", "text 1 e", "key 1 101 2",
                                        "key 1 233 1", "text 1 \xC3\xA9", "key 1 233 2"}));
    EXPECT_EQ(protocolErrors(desktop.compositor), std::vector<std::string>{});
}

// Captured, the compositor's relative motion reaches the delta handler
// exactly, across the window's edges too (the X pointer under weston stops
// at the X screen's edges, so the moves stay inside it); the move handler
// hears nothing, the cursor is hidden and the pointer stays where it was
// captured. Released, the pointer moves from there and shows again.
TEST_F(OnWayland, CapturedMotionArrivesAsDeltasOnly) {
    RunningProgram running = startProgram(programPath("pointer_pad_probe"), "", options());
    StopAtEnd stop{running};
    int left = -1, top = -1;
    ASSERT_TRUE(shownArea(*server, running.result.dir, 320, 240, left, top));
    EXPECT_EQ(pointAt(*server, left + 160, top + 120, "click 1"), 0);
    ASSERT_TRUE(prints(running, "move 1 160 120")) << readFile(running.result.dir + "/stdout.txt");
    const auto cursorPixels = [&] {
        return litBelowAndRight(*server, running.result.dir, left + 160, top + 120);
    };
    EXPECT_TRUE(waitUntil([&] { return cursorPixels() > 20; }, 10000)) << cursorPixels();
    const size_t before = printed(running).size();
    runOnDisplay(*server, "xdotool key c");
    ASSERT_TRUE(prints(running, "capture 1"));
    EXPECT_TRUE(waitUntil([&] { return cursorPixels() == 0; }, 10000)) << cursorPixels();
    // Out of the window's right and bottom edges and back, within the
    // screen wherever the window is.
    const int moves[][2] = {{10, 5}, {-3, 7}, {0, -1}, {-7, -11}};
    const int outX = std::min(400, 1023 - (left + 160)), outY = std::min(300, 767 - (top + 120));
    std::vector<std::string> expected = {"capture 1"};
    const auto move = [&](int dx, int dy) {
        const std::string delta = "delta 1 " + std::to_string(dx) + " " + std::to_string(dy);
        runOnDisplay(*server, "xdotool mousemove_relative -- " + std::to_string(dx) + " " +
                                  std::to_string(dy));
        EXPECT_TRUE(prints(running, delta)) << delta;
        expected.push_back(delta);
    };
    for (const auto &step : moves) move(step[0], step[1]);
    move(outX, outY);
    move(-outX, -outY);
    runOnDisplay(*server, "xdotool key u");
    EXPECT_TRUE(prints(running, "release 1"));
    expected.push_back("release 1");
    // The pointer stayed at (160, 120): the next motion starts there.
    runOnDisplay(*server, "xdotool mousemove_relative 4 3");
    EXPECT_TRUE(prints(running, "move 1 164 123"));
    expected.push_back("move 1 164 123");
    EXPECT_TRUE(waitUntil([&] { return cursorPixels() > 20; }, 10000)) << cursorPixels();
    const std::vector<std::string> all = printed(running);
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), expected);
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}

namespace {

// The menu probe on the compositor, its one window cleared to a dark red,
// its menu (Options, Control, Plain, Deep) opened with the right button;
// Control's first entry is Which (entry 3). Menus are panels of a light
// grey, their lit rows blue.
struct MenuProbe {
    static constexpr Rgb kWindow{64, 0, 0}, kPanel{248, 248, 247}, kLit{53, 132, 228};
    static constexpr int kItemHeight = 24;
    const XServer &server;
    RunningProgram running;
    int x = 0, y = 0;  // where the pointer is
    MenuProbe(const XServer &server, RunOptions options) : server(server) {
        options.arguments = {"one"};
        running = startProgram(std::string(ZEL_BINARY_DIR) + "/tests/menu_probe", "", options);
    }
    // Ends the probe, and waits until its window has left the screen.
    ~MenuProbe() {
        stopProgram(running);
        waitUntil([&] { return colourArea(shot(), kWindow).count == 0; }, 10000);
    }
    Picture shot() const { return screen(server, running.result.dir); }
    int opened() const { return countTraceLines(running.result.dir, "menu opened 1 "); }
    // The entries chosen so far.
    std::vector<int> chosen() const {
        std::vector<int> entries;
        for (const std::string &line : printed(running)) {
            int window = 0, menu = 0, id = 0;
            if (std::sscanf(line.c_str(), "menu %d %d %d", &window, &menu, &id) == 3)
                entries.push_back(id);
        }
        return entries;
    }
    bool waitForChoice(int entry, size_t before) const {
        return waitUntil(
            [&] {
                const std::vector<int> entries = chosen();
                return entries.size() > before && entries.back() == entry;
            },
            10000);
    }
    // A right click at (x, y) on the screen, once the menu it opens shows.
    bool openAt(int atX, int atY) {
        const int before = opened();
        if (pointAt(server, atX, atY, "click 3") != 0) return false;
        x = atX, y = atY;
        return waitUntil([&] { return opened() > before; }, 10000) &&
               waitUntil([&] { return colourArea(shot(), kPanel).count > 5000; }, 10000);
    }
    // The pointer to (toX, toY): across, then up or down, in steps.
    void glideTo(int toX, int toY) {
        std::string moves = "xdotool";
        for (int step = 1; step <= 4; ++step)
            moves += " mousemove " + std::to_string(x + (toX - x) * step / 4) + " " +
                     std::to_string(y) + " sleep 0.05";
        for (int step = 1; step <= 4; ++step)
            moves += " mousemove " + std::to_string(toX) + " " +
                     std::to_string(y + (toY - y) * step / 4) + " sleep 0.05";
        runOnDisplay(server, moves);
        x = toX, y = toY;
    }
    // Waits until Control's panel shows beside the top one, a row of each
    // lit: the screen then.
    bool waitForTwoLit(Picture &picture) const {
        return waitUntil(
            [&] {
                picture = shot();
                return colourArea(picture, kLit).width() >= 2 * 130;
            },
            10000);
    }
    // The middle of row `index` of a panel whose grey starts at `top`.
    static int rowMiddle(int top, int index) { return top + 4 + kItemHeight * index + 12; }
};

}  // namespace

// The library places a menu on the output itself and asks the compositor
// to flip or slide it if need be: opened near the output's right and
// bottom edges (in the window made full screen), the panel opens left of
// or above the pointer and Control's panel to the left of it, slid up to
// the output's bottom, each whole (as many grey pixels as the same panels
// opened in the middle of the output show), and an entry is chosen there
// with the keys and with the mouse.
TEST_F(OnWayland, MenusNearTheOutputsEdgesStayOnIt) {
    MenuProbe probe(*server, options());
    Area window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = colourArea(probe.shot(), MenuProbe::kWindow);
            return window.width() == 300 && window.height() == 200;
        },
        10000))
        << describe(window);
    // Control/Full: the window covers the output.
    ASSERT_TRUE(probe.openAt(window.left + 60, window.top + 60));
    runOnDisplay(*server, "xdotool key --delay 100 Down Down Right Down Down Down Return");
    ASSERT_TRUE(probe.waitForChoice(6, 0));
    ASSERT_TRUE(waitUntil(
        [&] {
            window = colourArea(probe.shot(), MenuProbe::kWindow);
            return window.width() == 1024 && window.height() == 768;
        },
        10000))
        << describe(window);
    // In the middle: Control/Which by the keys.
    ASSERT_TRUE(probe.openAt(400, 250));
    runOnDisplay(*server, "xdotool key --delay 100 Down Down Right");
    Picture middle;
    ASSERT_TRUE(probe.waitForTwoLit(middle)) << describe(colourArea(probe.shot(), MenuProbe::kLit));
    const Area inMiddle = colourArea(middle, MenuProbe::kPanel);
    runOnDisplay(*server, "xdotool key Return");
    ASSERT_TRUE(probe.waitForChoice(3, 1));

    struct Edge {
        const char *what;
        int x, y;
    };
    for (const Edge &edge :
         {Edge{"the bottom right corner", 1010, 755}, Edge{"the right edge", 1010, 300},
          Edge{"the bottom edge", 300, 755}}) {
        SCOPED_TRACE(edge.what);
        // The keys.
        ASSERT_TRUE(probe.openAt(edge.x, edge.y));
        runOnDisplay(*server, "xdotool key --delay 100 Down Down Right");
        Picture there;
        EXPECT_TRUE(probe.waitForTwoLit(there));
        const Area shown = colourArea(there, MenuProbe::kPanel);
        // The pointer's picture may hide some of the panels.
        EXPECT_NEAR(shown.count, inMiddle.count, 32 * 32)
            << "in the middle " << describe(inMiddle) << ", here " << describe(shown);
        EXPECT_EQ(shown.width(), inMiddle.width()) << describe(shown);
        EXPECT_LE(shown.height(), 768) << describe(shown);
        EXPECT_TRUE(edge.x < 512 || shown.right < edge.x) << describe(shown);
        EXPECT_TRUE(edge.y < 600 || shown.bottom < 767) << describe(shown);
        size_t before = probe.chosen().size();
        runOnDisplay(*server, "xdotool key Return");
        EXPECT_TRUE(probe.waitForChoice(3, before));

        // The mouse: onto Control's row, then along to Which in its panel.
        ASSERT_TRUE(probe.openAt(edge.x, edge.y));
        const Area top = colourArea(probe.shot(), MenuProbe::kPanel);
        probe.glideTo(top.left + 40, MenuProbe::rowMiddle(top.top, 1));
        Area control;
        ASSERT_TRUE(waitUntil(
            [&] {
                const Picture picture = probe.shot();
                control = top.left > 512
                              ? colourAreaIn(picture, MenuProbe::kPanel, 0, top.left - 2)
                              : colourAreaIn(picture, MenuProbe::kPanel, top.right + 2, 1023);
                return control.count > 5000;
            },
            10000))
            << "Control did not open";
        probe.glideTo((control.left + control.right) / 2, probe.y);
        probe.glideTo(probe.x, MenuProbe::rowMiddle(control.top, 0));
        before = probe.chosen().size();
        runOnDisplay(*server, "xdotool click 1");
        EXPECT_TRUE(probe.waitForChoice(3, before));
    }
    EXPECT_EQ(protocolErrors(*compositor), std::vector<std::string>{});
}
