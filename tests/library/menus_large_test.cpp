// Large menus, on the large-menu probe (tests/large_menu_probe.cpp): deep
// chains and shared submenus (the loop check and `menu-tree`), and menus
// and labels too large for the screen (headless with scripts, and once in
// a real X server).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

RunResult largeMenu(const std::vector<std::string> &arguments, const std::string &script,
                    int timeoutSeconds = 60) {
    RunOptions options;
    options.arguments = arguments;
    options.timeoutSeconds = timeoutSeconds;
    return runProgram(std::string(ZEL_BINARY_DIR) + "/tests/large_menu_probe", script, options);
}

}  // namespace

TEST(MenuTrees, LoopsAreRefusedAndEveryOtherLinkIsKept) {
    RunResult run = largeMenu({"links"}, "frames 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> out = lines(run.out);
    EXPECT_EQ(out, (std::vector<std::string>{"link 0 0 0", "link 0 1 1", "link 1 2 1", "link 2 3 1",
                                             "link 3 0 0", "link 2 0 0", "link 0 2 1", "link 0 3 1",
                                             "link 4 3 1", "link 3 4 0", "link 4 4 0", "link 1 3 1",
                                             "link 3 1 0", "built", "done"}));
}

// The loop check walks the smaller side of the new link, so a deep chain
// costs the same for each link whichever end it grows from. 100,000 links
// were hours with a check that walked the whole chain below each new link
// (10,000 took 8 s); the bound only tells linear from quadratic, the
// figures are in bench/menus.cmake.
TEST(MenuTrees, DeepChainsAreBuiltInLinearTimeAndStillRefuseLoops) {
    for (const char *order : {"chain-up", "chain-down"}) {
        auto start = std::chrono::steady_clock::now();
        RunResult run = largeMenu({order, "100000"}, "frames 1\n", 120);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.exitCode, 0) << order << ": " << run.err;
        EXPECT_FALSE(run.timedOut) << order;
        EXPECT_EQ(lines(run.out), (std::vector<std::string>{"loop 0 shortcut 1", "built", "done"}))
            << order;
        EXPECT_LT(seconds, 60) << order;
    }
}

// `menu-tree` lists a submenu shared by several items once: a tree of N
// levels whose two items each open the same next level writes 2 lines a
// level and the leaf, not 2^N paths.
TEST(MenuTrees, SharedSubmenusAreListedOnceAndReferredToAfterwards) {
    RunResult run = largeMenu({"shared", "3"}, "frames 1\nmenu-tree 1\nmenu 1 \"B/B/A/Leaf\"\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(traceLines(run, "menu-tree"),
              (std::vector<std::string>{
                  "menu-tree 1 \"A\" menu 1 submenu 2",
                  "menu-tree 1 \"A/A\" menu 2 submenu 3",
                  "menu-tree 1 \"A/A/A\" menu 3 submenu 4",
                  "menu-tree 1 \"A/A/A/Leaf\" menu 4 entry 1 unchecked",
                  "menu-tree 1 \"A/A/B\" menu 3 submenu 4 as \"A/A/A\"",
                  "menu-tree 1 \"A/B\" menu 2 submenu 3 as \"A/A\"",
                  "menu-tree 1 \"B\" menu 1 submenu 2 as \"A\"",
              }));
    // Every way down still leads to the entry.
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{"built", "menu 1 4 1", "done"}));

    // 40 levels: 2^40 paths, listed in 81 lines.
    RunResult wide = largeMenu({"shared", "40"}, "frames 1\nmenu-tree 1\n");
    EXPECT_EQ(wide.exitCode, 0) << wide.err;
    EXPECT_FALSE(wide.timedOut);
    EXPECT_EQ(traceLines(wide, "menu-tree").size(), 81u);
    EXPECT_EQ(traceLines(wide, "menu-tree 1 \"B\"").front(),
              "menu-tree 1 \"B\" menu 1 submenu 2 as \"A\"");
}

// A deep chain is listed level by level and walked by its label path; the
// deepest menu, also opened from the top, is listed once.
TEST(MenuTrees, DeepChainIsListedOnceAndChosenByLabelPath) {
    std::string path;
    for (int i = 0; i < 2000; ++i) path += "a/";
    RunResult run =
        largeMenu({"chain-down", "2000"}, "frames 1\nmenu-tree 1\nmenu 1 \"" + path + "Leaf\"\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> tree = traceLines(run, "menu-tree");
    // 2,000 links, the leaf, and the top's "Bottom", a second way to the
    // deepest menu.
    ASSERT_EQ(tree.size(), 2002u);
    EXPECT_EQ(tree[2000], "menu-tree 1 \"" + path + "Leaf\" menu 2001 entry 1 unchecked");
    EXPECT_EQ(tree[2001], "menu-tree 1 \"Bottom\" menu 1 submenu 2001 as \"" +
                              path.substr(0, path.size() - 1) + "\"");
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"loop 0 shortcut 1", "built", "menu 1 2001 1", "done"}));
}

namespace {

// A 1,000-entry menu opened by a right click at (20, 20) in the 300 x 200
// window. Headless the screen is 1024 x 768 with the window at its top-left
// corner, so the panel is as tall as the screen and moves up to its top
// edge: x 20 to 160, y 0 to 768. Between the scroll marks (16 rows each,
// inside the 1-pixel frame) 30 items show; item row r has its middle at
// 17 + 24 r + 12.
constexpr int kPanelX = 20, kPanelWidth = 140, kScreenHeight = 768;
int shownRow(int row) {
    return 17 + 24 * row + 12;
}
const std::string kOpen = "frames 1\npress 1 right 20 20\nrelease 1 right 20 20\n";

std::string pressKey(const std::string &name, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += "key 1 " + name + " down\n";
    return keys;
}

std::string clickAt(int x, int y) {
    std::ostringstream s;
    s << "move 1 " << x << " " << y << "\npress 1 left " << x << " " << y << "\nrelease 1 left "
      << x << " " << y << "\n";
    return s.str();
}

}  // namespace

// Whatever turns the list, an entry can only be chosen where it shows.
TEST(MenusTallerThanTheScreen, ShowWhatFitsAndScrollByMarkWheelAndKeys) {
    const int x = kPanelX + 60;
    struct Case {
        const char *what;
        std::string script;
        std::vector<std::string> chosen;
    } cases[] = {
        {"a click on the fifth row", clickAt(x, shownRow(4)), {"menu 1 1 5"}},
        {"a click on the bottom mark turns a page (29 items)",
         clickAt(x, kScreenHeight - 9) + clickAt(x, shownRow(0)),
         {"menu 1 1 30"}},
        {"the top mark turns back",
         clickAt(x, kScreenHeight - 9) + clickAt(x, 9) + clickAt(x, shownRow(0)),
         {"menu 1 1 1"}},
        {"two wheel notches towards the user turn 6 items",
         "wheel 1 -2 " + std::to_string(x) + " 300\n" + clickAt(x, shownRow(0)),
         {"menu 1 1 7"}},
        {"a wheel notch away at the top changes nothing",
         "wheel 1 1 " + std::to_string(x) + " 300\n" + clickAt(x, shownRow(0)),
         {"menu 1 1 1"}},
        {"End lights the last entry, scrolled into sight",
         "key 1 End down\n" + clickAt(x, shownRow(29)),
         {"menu 1 1 1000"}},
        {"Up from nothing wraps round to the last",
         "key 1 Up down\nkey 1 Return down\n",
         {"menu 1 1 1000"}},
        {"Down past the last row scrolls by one",
         pressKey("Down", 31) + clickAt(x, shownRow(29)),
         {"menu 1 1 31"}},
        {"Page Down from the top", "key 1 Page_Down down\nkey 1 Return down\n", {"menu 1 1 30"}},
        {"Home after End",
         "key 1 End down\nkey 1 Home down\n" + clickAt(x, shownRow(0)),
         {"menu 1 1 1"}},
        // A highlight scrolled out of sight is dropped: Return chooses
        // nothing the user cannot see.
        {"Return after the lit row scrolled away",
         "key 1 Down down\nwheel 1 -1 " + std::to_string(x) + " 759\nkey 1 Return down\n",
         {}},
    };
    for (const Case &c : cases) {
        RunResult run = largeMenu({"entries", "1000"}, kOpen + c.script);
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        std::vector<std::string> expected{"built"};
        expected.insert(expected.end(), c.chosen.begin(), c.chosen.end());
        expected.push_back("done");
        EXPECT_EQ(lines(run.out), expected) << c.what;
    }
}

// The picture of the pop-up shows the cut form: a panel no taller than the
// screen with its scroll marks, a label cut to the widest panel.
TEST(MenusTallerThanTheScreen, PictureShowsTheScrollMarksAndCutLabels) {
    auto ink = [](Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; };
    auto inkIn = [&](const Picture &picture, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ink(picture.at(x, y)) ? 1 : 0;
        return n;
    };

    // 1,000 entries: the canvas is the window widened to the screen's height.
    RunResult tall = largeMenu({"entries", "1000"}, kOpen + "capture-menu 1 tall.png\n");
    EXPECT_EQ(tall.exitCode, 0) << tall.err;
    Picture menu = loadPng(tall.dir + "/tall.png");
    ASSERT_TRUE(menu.valid()) << tall.err;
    EXPECT_EQ(menu.width, 300);
    EXPECT_EQ(menu.height, kScreenHeight);
    const int middle = kPanelX + kPanelWidth / 2;
    // The frame's bottom edge is the screen's last row.
    EXPECT_EQ(menu.at(middle, kScreenHeight - 1).r, 160);
    // At the top nothing is above: the top mark is pale; the bottom one dark.
    EXPECT_EQ(inkIn(menu, middle - 6, 1, middle + 7, 17), 0);
    EXPECT_EQ(menu.at(middle, 9).r, 200);
    EXPECT_GT(inkIn(menu, middle - 6, kScreenHeight - 17, middle + 7, kScreenHeight - 1), 10);
    // "Entry 30" shows in the last row; below it, only the background.
    EXPECT_GT(inkIn(menu, kPanelX + 27, shownRow(29) - 8, kPanelX + 100, shownRow(29) + 8), 20);
    EXPECT_EQ(
        inkIn(menu, kPanelX + 2, shownRow(29) + 12, kPanelX + kPanelWidth - 2, kScreenHeight - 17),
        0);

    // A label of a million letters is cut to the widest panel, 480 pixels,
    // and can still be chosen.
    RunResult wide =
        largeMenu({"label", "1000000"}, kOpen + "capture-menu 1 wide.png\n" + clickAt(60, 37));
    EXPECT_EQ(wide.exitCode, 0) << wide.err;
    EXPECT_EQ(lines(wide.out), (std::vector<std::string>{"built", "menu 1 1 1", "done"}));
    Picture cut = loadPng(wide.dir + "/wide.png");
    ASSERT_TRUE(cut.valid()) << wide.err;
    EXPECT_GT(cut.width, 20 + 400);
    EXPECT_LE(cut.width, 20 + 480);
    EXPECT_EQ(cut.height, 200);
    // The letters run to the label column's end, then stop short of the
    // arrow column; "Short" below is whole.
    const int right = cut.width - 1;  // the panel's frame
    EXPECT_EQ(cut.at(right, 37).r, 160);
    EXPECT_GT(inkIn(cut, right - 60, 29, right - 30, 45), 5);
    EXPECT_EQ(inkIn(cut, right - 28, 25, right, 49), 0);
    EXPECT_GT(inkIn(cut, kPanelX + 27, 53, kPanelX + 70, 69), 20);
}

// The 1,000-entry menu in a real X server under openbox (a 1024 x 768
// screen): the pop-up is a window that fits the screen, and a click
// chooses the entry it shows under the pointer. A menu this tall used to
// open with no window at all and still choose where the user clicked.
TEST(MenusTallerThanTheScreenRealWindow, PopupFitsTheScreenAndChoosesWhatItShows) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";
    RunOptions options;
    options.headless = false;
    options.environment["DISPLAY"] = server.display;
    options.arguments = {"entries", "1000"};
    options.timeoutSeconds = 120;
    RunningProgram running =
        startProgram(std::string(ZEL_BINARY_DIR) + "/tests/large_menu_probe", "", options);
    const std::string dir = running.result.dir;
    struct Cleanup {
        XServer &server;
        RunningProgram &running;
        ~Cleanup() {
            stopProgram(running);
            stopXServer(server);
        }
    } cleanup{server, running};
    auto traced = [&](const std::string &prefix) { return countTraceLines(dir, prefix); };
    const std::string title = "Large Menu Probe";
    int left = -1, top = -1, width = 0, height = 0;
    ASSERT_TRUE(waitUntil([&] {
        return traced("handler display") > 0 &&
               windowPlace(server, title, left, top, width, height);
    })) << "the probe's window did not appear";
    ASSERT_TRUE(waitUntilManaged(server, title));
    ASSERT_TRUE(windowPlace(server, title, left, top, width, height));
    // Focused first, so that the one right click reaches the program.
    std::string window = runOnDisplay(server, "xdotool search --name '^" + title + "$'");
    ASSERT_TRUE(activateWindow(server, window.substr(0, window.find('\n'))))
        << "the probe's window was never activated";
    runOnDisplay(server, "xdotool mousemove " + std::to_string(left + 20) + " " +
                             std::to_string(top + 20) + " click 3");
    ASSERT_TRUE(waitUntil([&] { return traced("menu opened") == 1; }));
    // The pop-up window: as tall as the screen, at its top, beside the click.
    int menuLeft = -1, menuTop = -1, menuWidth = 0, menuHeight = 0;
    ASSERT_TRUE(waitUntil([&] {
        return windowPlace(server, "menu", menuLeft, menuTop, menuWidth, menuHeight);
    })) << "the pop-up has no window";
    EXPECT_EQ(menuLeft, left + 20);
    EXPECT_EQ(menuTop, 0);
    EXPECT_EQ(menuWidth, kPanelWidth);
    EXPECT_EQ(menuHeight, kScreenHeight);
    std::string shot = dir + "/open.png";
    runOnDisplay(server, "import -window root " + shot);
    Picture screen = loadPng(shot);
    ASSERT_TRUE(screen.valid());
    EXPECT_EQ(screen.at(menuLeft + kPanelWidth / 2, kScreenHeight - 1).r, 160);  // its frame
    EXPECT_EQ(screen.at(menuLeft + 110, shownRow(4)).r, 248);  // the fifth row, unlit
    // A click on the fifth row chooses "Entry 5".
    runOnDisplay(server, "xdotool mousemove " + std::to_string(menuLeft + 60) + " " +
                             std::to_string(shownRow(4)) + " click 1");
    EXPECT_TRUE(waitUntil([&] { return traced("handler menu 1 1 5") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return traced("menu closed") == 1; }));
    EXPECT_EQ(traced("handler menu"), 1);
}
