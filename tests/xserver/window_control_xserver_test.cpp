// Window control, focus and pointer entry, and monitors at real windows: the
// window-control probe on a private Xvfb (one 1024x768 screen) under openbox,
// driven by xdotool and checked with xprop and xwininfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"
#include "program_on_server.h"

using namespace zeltest;

namespace {

std::string probe() { return std::string(ZEL_BINARY_DIR) + "/tests/window_control_probe"; }

// The probe on its own server.
struct ProbeRun : ProgramOnServer {
    bool start(const RunOptions &options = RunOptions()) {
        // Both windows managed, and the focus on the newer one, which the
        // window manager gives a new window.
        return startOnServer(probe(), options) && waitUntilManaged(server, "Control 1") &&
               waitUntilManaged(server, "Control 2") &&
               waitUntil([&] { return focused() == "Control 2"; });
    }
    // Types keys into the focused probe window (each acts on window 1) and
    // returns what they printed up to `until`. The focus and entry lines are
    // left out: the window manager moves the focus as windows come and go
    // (a window shown or made full screen gets it), and the pointer may find
    // itself in a window that moved under it.
    // The keys go to the window with the focus: when the focused window has
    // just gone (hidden, say), only once the manager has given it to another.
    std::vector<std::string> type(const std::string &keys, const std::string &until) {
        waitUntil([&] { return activeWindow(server) != 0; });
        runOnDisplay(server, "xdotool key " + keys);
        std::vector<std::string> printed;
        for (const std::string &line : linesUntil(until))
            if (line.rfind("focus ", 0) != 0 && line.rfind("entry ", 0) != 0) printed.push_back(line);
        return printed;
    }
    bool placed(const std::string &title, int left, int top, int width, int height) const {
        return waitUntil([&] {
            int l = 0, t = 0, w = 0, h = 0;
            return windowPlace(server, title, l, t, w, h) && l == left && t == top && w == width &&
                   h == height;
        });
    }
    std::string netState(const std::string &title) const {
        return runOnDisplay(server, "xprop -name '" + title + "' _NET_WM_STATE 2>/dev/null");
    }
    std::string mapState(const std::string &title) const {
        std::string info = runOnDisplay(server, "xwininfo -name '" + title + "' 2>/dev/null");
        size_t at = info.find("Map State: ");
        return at == std::string::npos ? "" : info.substr(at + 11, info.find('\n', at) - at - 11);
    }
};

#define START(run) ASSERT_TRUE((run).start()) << "Xvfb, openbox or the probe did not come up"

}  // namespace

// Title, size and position reach the X server; a hidden window is unmapped,
// keeps its place and comes back there.
TEST(WindowControlOnX, TitleSizePositionAndVisibility) {
    ProbeRun run;
    START(run);
    run.skipToNow();
    EXPECT_EQ(run.type("t", "did t 1"), (std::vector<std::string>{"did t 1"}));
    EXPECT_TRUE(waitUntil([&] {
        return runOnDisplay(run.server, "xprop -name Retitled _NET_WM_NAME 2>/dev/null") ==
               "_NET_WM_NAME(UTF8_STRING) = \"Retitled\"\n";
    }));
    EXPECT_EQ(run.type("s", "reshape 1 300 200"),
              (std::vector<std::string>{"did s 1", "reshape 1 300 200"}));
    EXPECT_EQ(run.type("p", "did p 1"), (std::vector<std::string>{"did p 1"}));
    EXPECT_TRUE(run.placed("Retitled", 150, 300, 300, 200));
    EXPECT_EQ(run.type("q", "place 1 150 300 300 200 framebuffer 300 200").size(), 1u);
    // The frame goes around the client area at that place.
    std::string extents = runOnDisplay(run.server, "xprop -name Retitled _NET_FRAME_EXTENTS");
    EXPECT_EQ(extents.find("= 0, 0, 0, 0"), std::string::npos) << extents;

    EXPECT_EQ(run.type("h", "did h 1").back(), "did h 1");
    EXPECT_TRUE(waitUntil([&] { return run.mapState("Retitled") == "IsUnMapped"; }));
    EXPECT_EQ(run.type("q", "place 1 150 300 300 200 framebuffer 300 200").back(),
              "place 1 150 300 300 200 framebuffer 300 200");
    EXPECT_EQ(run.type("v", "did v 1").back(), "did v 1");
    EXPECT_TRUE(waitUntil([&] { return run.mapState("Retitled") == "IsViewable"; }));
    EXPECT_TRUE(run.placed("Retitled", 150, 300, 300, 200));
}

// A window kept below or above other windows is kept there again when it is
// shown after being hidden: the window manager forgets a hidden window's
// states and reads them anew when it comes back.
TEST(WindowControlOnX, AHiddenWindowKeepsItsLayerWhenShownAgain) {
    for (const char *layer : {"below", "above"}) {
        SCOPED_TRACE(layer);
        const std::string state = std::string("_NET_WM_STATE_") + (*layer == 'b' ? "BELOW" : "ABOVE");
        RunOptions options;
        options.environment["PROBE_LAYER"] = layer;
        ProbeRun run;
        ASSERT_TRUE(run.start(options)) << "Xvfb, openbox or the probe did not come up";
        run.skipToNow();
        EXPECT_TRUE(waitUntil([&] { return run.netState("Control 1").find(state) != std::string::npos; }))
            << run.netState("Control 1");
        EXPECT_EQ(run.type("h", "did h 1").back(), "did h 1");
        EXPECT_TRUE(waitUntil([&] { return run.mapState("Control 1") == "IsUnMapped"; }));
        EXPECT_EQ(run.type("v", "did v 1").back(), "did v 1");
        EXPECT_TRUE(waitUntil([&] { return run.mapState("Control 1") == "IsViewable"; }));
        EXPECT_TRUE(waitUntilManaged(run.server, "Control 1"));
        EXPECT_TRUE(waitUntil([&] { return run.netState("Control 1").find(state) != std::string::npos; }))
            << run.netState("Control 1");
        EXPECT_EQ(run.netState("Control 2").find(state), std::string::npos) << run.netState("Control 2");
    }
}

// The focus moving from one window to the other is heard as a loss and a
// gain; the pointer moving across as a leave and an entry.
TEST(WindowControlOnX, FocusAndPointerEntryMoveBetweenTwoWindows) {
    ProbeRun run;
    START(run);
    // The newer window has the focus, and has heard so last.
    std::vector<std::string> opening = run.linesUntil("focus 2 1");
    ASSERT_FALSE(opening.empty());
    runOnDisplay(run.server, "xdotool search --name 'Control 1' windowactivate");
    EXPECT_EQ(run.linesUntil("focus 1 1"), (std::vector<std::string>{"focus 2 0", "focus 1 1"}));
    runOnDisplay(run.server, "xdotool search --name 'Control 2' windowactivate");
    EXPECT_EQ(run.linesUntil("focus 2 1"), (std::vector<std::string>{"focus 1 0", "focus 2 1"}));

    // The pointer: off both windows first, then into 1, over to 2, and off.
    runOnDisplay(run.server, "xdotool mousemove 900 700");
    run.skipToNow();
    runOnDisplay(run.server, "xdotool mousemove 300 200");
    EXPECT_EQ(run.linesUntil("entry 1 1"), (std::vector<std::string>{"entry 1 1"}));
    runOnDisplay(run.server, "xdotool mousemove 600 200");
    EXPECT_EQ(run.linesUntil("entry 2 1"), (std::vector<std::string>{"entry 1 0", "entry 2 1"}));
    runOnDisplay(run.server, "xdotool mousemove 900 700");
    EXPECT_EQ(run.linesUntil("entry 2 0"), (std::vector<std::string>{"entry 2 0"}));
}

// The monitor list is Xvfb's one screen with openbox's work area; Xft.dpi
// gives the content scale; full screen covers monitor 0, monitor 1 (there
// is none) is refused, and the standard window comes back where it was.
// A second monitor cannot be had here: Xvfb shows one screen.
TEST(WindowControlOnX, MonitorsAndFullScreenOnMonitorZero) {
    ProbeRun run;
    START(run);
    // The work area as openbox publishes it: x, y, width, height of the
    // first desktop.
    int area[4] = {-1, -1, -1, -1};
    std::string published = runOnDisplay(run.server, "xprop -root _NET_WORKAREA");
    ASSERT_EQ(std::sscanf(published.c_str(), "_NET_WORKAREA(CARDINAL) = %d, %d, %d, %d", &area[0],
                          &area[1], &area[2], &area[3]),
              4)
        << published;
    const std::string work = "work " + std::to_string(area[0]) + " " + std::to_string(area[1]) +
                             " " + std::to_string(area[2]) + " " + std::to_string(area[3]);
    run.skipToNow();
    std::vector<std::string> listed = run.type("m x", "did x 0");
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[0], "monitors 1");
    EXPECT_EQ(listed[1].substr(0, listed[1].find(" name ")),
              "monitor 0 0 0 1024 768 " + work + " scale 1");

    // The resource database as a desktop at a scale of 2 sets it (what xrdb
    // does, with xprop).
    runOnDisplay(run.server,
                 "xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi: 192'");
    run.skipToNow();
    listed = run.type("m x", "did x 0");
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[1].substr(0, listed[1].find(" name ")),
              "monitor 0 0 0 1024 768 " + work + " scale 2");

    run.skipToNow();
    EXPECT_EQ(run.type("f", "reshape 1 1024 768"),
              (std::vector<std::string>{"did f 1", "reshape 1 1024 768"}));
    EXPECT_TRUE(run.placed("Control 1", 0, 0, 1024, 768));
    EXPECT_EQ(run.type("F", "did F 0"), (std::vector<std::string>{"did F 0"}));
    EXPECT_EQ(run.type("n", "reshape 1 240 160"),
              (std::vector<std::string>{"did n 1", "reshape 1 240 160"}));
    EXPECT_TRUE(run.placed("Control 1", 200, 150, 240, 160));
    EXPECT_EQ(run.type("x", "did x 0"), (std::vector<std::string>{"did x 0"}));
}

namespace {

// The lines of one kind ("position " or "state ") among `printed`.
std::vector<std::string> ofKind(const std::vector<std::string> &printed, const std::string &kind) {
    std::vector<std::string> found;
    for (const std::string &line : printed)
        if (line.rfind(kind, 0) == 0) found.push_back(line);
    return found;
}

RunOptions watching() {
    RunOptions options;
    options.environment["PROBE_WATCH"] = "1";
    return options;
}

}  // namespace

// The position handler hears the library's own move and the window
// manager's, each once, with the client area's place as X reports it.
TEST(WindowControlOnX, ThePositionHandlerHearsEveryMoveOnce) {
    ProbeRun run;
    ASSERT_TRUE(run.start(watching())) << "Xvfb, openbox or the probe did not come up";
    // Framed and placed where they were made: no move to report.
    EXPECT_EQ(ofKind(run.lines(), "position "), std::vector<std::string>());
    run.skipToNow();
    EXPECT_EQ(ofKind(run.type("P", "position 1 150 300"), "position "),
              (std::vector<std::string>{"position 1 150 300"}));
    EXPECT_TRUE(run.placed("Control 1", 150, 300, 240, 160));
    // The same place again is no move; the line after it shows none came.
    EXPECT_EQ(ofKind(run.type("P q", "place 1 150 300 240 160 framebuffer 240 160"), "position "),
              std::vector<std::string>());
    // The window manager moves it (gravity 0: the window's own, static, so
    // the client area goes to the place given).
    runOnDisplay(run.server, "wmctrl -r 'Control 1' -e 0,320,260,-1,-1");
    EXPECT_EQ(ofKind(run.linesUntil("position 1 320 260"), "position "),
              (std::vector<std::string>{"position 1 320 260"}));
    EXPECT_TRUE(run.placed("Control 1", 320, 260, 240, 160));
}

// The state handler hears the library's commands and the window manager's
// changes, each once; the window manager's state follows the commands.
TEST(WindowControlOnX, TheStateHandlerHearsCommandsAndTheWindowManager) {
    ProbeRun run;
    ASSERT_TRUE(run.start(watching())) << "Xvfb, openbox or the probe did not come up";
    EXPECT_EQ(ofKind(run.lines(), "state "), std::vector<std::string>());
    run.skipToNow();
    // Each step: what makes the change, and the state lines up to the one
    // it must end with.
    struct Step {
        const char *how;  // a key for the probe, or a command for the display
        bool key;
        const char *until;
        std::vector<std::string> states;
    };
    const std::vector<Step> steps = {
        {"z", true, "state 1 2", {"state 1 2"}},
        {"wmctrl -r 'Control 1' -b remove,maximized_vert,maximized_horz", false, "state 1 0",
         {"state 1 0"}},
        {"wmctrl -r 'Control 1' -b add,maximized_vert,maximized_horz", false, "state 1 2",
         {"state 1 2"}},
        {"r", true, "state 1 0", {"state 1 0"}},
        {"u", true, "state 1 3", {"state 1 3"}},
        {"n", true, "state 1 0", {"state 1 0"}},
        {"xdotool search --name 'Control 1' windowminimize", false, "state 1 1", {"state 1 1"}},
        {"wmctrl -a 'Control 1'", false, "state 1 0", {"state 1 0"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.how);
        if (step.key)
            runOnDisplay(run.server, std::string("xdotool key ") + step.how);
        else
            runOnDisplay(run.server, step.how);
        EXPECT_EQ(ofKind(run.linesUntil(step.until), "state "), step.states);
    }
    // Nothing more came: the probe's place line follows directly.
    EXPECT_EQ(ofKind(run.type("q", "place 1 200 150 240 160 framebuffer 240 160"), "state "),
              std::vector<std::string>());
}
