// Menus and window-state commands, on the menu probe (tests/menu_probe.cpp):
// headless with scripts (label paths, pointer, keys, the pop-up's picture,
// window states) and once in a real X server with a window manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

std::string probe() {
    return std::string(ZEL_BINARY_DIR) + "/tests/menu_probe";
}

// The probe's console lines after its start-up line ("refused ...").
std::vector<std::string> handlerLines(const RunResult &run) {
    std::vector<std::string> all = lines(run.out), kept;
    for (const std::string &line : all)
        if (line.rfind("refused", 0) != 0 && line.rfind("reshape", 0) != 0) kept.push_back(line);
    return kept;
}

// The `menu-tree` line of one label path, from the n-th dump (0 first).
std::string treeLine(const RunResult &run, const std::string &path, int dump) {
    int seen = -1;
    for (const std::string &line : traceLines(run, "menu-tree 1 \"" + path + "\"")) {
        if (++seen == dump) return line;
    }
    return "";
}

// The pop-up opened by a right press at (20, 20), in client pixels: panels
// are 140 wide (labels this short need no more), items 24 high starting 5
// below the panel's top (frame 1, padding 4), separators 9 high; a submenu
// opens 2 pixels inside its parent's right edge, its first item level with
// the item that opened it.
constexpr int kTopX = 20, kSubX = 20 + 140 - 2;
int rowMiddle(int firstItemTop, int row) {
    return firstItemTop + row * 24 + 12;
}
const int kOptionsY = rowMiddle(25, 0), kControlY = rowMiddle(25, 1);

}  // namespace

TEST(Menus, CheckMarksFollowEachChoiceAndEntriesWithoutIdChangeNothing) {
    RunResult run = runProgram(probe(),
                               "frames 1\n"
                               "menu-tree 1\n"
                               "menu 1 \"Options/Toggle\"\n"
                               "menu-tree 1\n"
                               "menu 1 \"Options/Toggle\"\n"
                               "menu 1 \"Options/Other\"\n"
                               "menu-tree 1\n"
                               "menu 1 \"Plain\"\n"
                               "menu-tree 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The library refuses an unknown entry id, an unknown menu, a submenu
    // loop, an unknown menu for a window and a null handler.
    ASSERT_FALSE(lines(run.out).empty()) << run.err;
    EXPECT_EQ(lines(run.out).front(), "refused 0 0 0 0 0");
    const std::string toggle = "menu-tree 1 \"Options/Toggle\" menu 2 entry 1 ";
    const std::string other = "menu-tree 1 \"Options/Other\" menu 2 entry 2 ";
    EXPECT_EQ(treeLine(run, "Options/Toggle", 0), toggle + "unchecked");
    EXPECT_EQ(treeLine(run, "Options/Toggle", 1), toggle + "checked");
    EXPECT_EQ(treeLine(run, "Options/Toggle", 2), toggle + "unchecked");
    EXPECT_EQ(treeLine(run, "Options/Other", 1), other + "checked");
    EXPECT_EQ(treeLine(run, "Options/Other", 2), other + "unchecked");
    // The menu id handed over is the one holding the entry, and it is the
    // id zelCheckMenuEntry accepts.
    EXPECT_EQ(handlerLines(run),
              (std::vector<std::string>{
                  "menu 1 2 1 clear 0.25 texture 1", "menu 1 2 1 clear 0.25 texture 1",
                  "menu 1 2 2 clear 0.25 texture 1", "menu 1 1 0 clear 0.25 texture 1", "done"}));
    // "Plain" (entry id 0) left every mark as it was.
    auto dump = [&](int n) {
        std::vector<std::string> one;
        size_t perDump = traceLines(run, "menu-tree").size() / 4;
        auto all = traceLines(run, "menu-tree");
        one.assign(all.begin() + long(n * perDump), all.begin() + long((n + 1) * perDump));
        return one;
    };
    EXPECT_EQ(dump(2), dump(3));
    EXPECT_EQ(treeLine(run, "Deep/Deeper/Leaf", 0),
              "menu-tree 1 \"Deep/Deeper/Leaf\" menu 5 entry 10 unchecked");
}

TEST(Menus, BadLabelPathsAreReportedAndChooseNothing) {
    RunResult run = runProgram(probe(),
                               "frames 1\n"
                               "menu 1 \"Nope\"\n"
                               "menu 1 \"Options\"\n"
                               "menu 1 \"Options/Toggle/More\"\n"
                               "menu 1 \"Options/-\"\n"
                               "menu 1 \"\"\n"
                               "menu 1 \"Control/Detach\"\n"
                               "menu 1 \"Options/Toggle\"\n"
                               "press 1 right 20 20\n"
                               "release 1 right 20 20\n");
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> scriptLines;  // a debug build also says which calls it ignored
    for (const std::string &line : lines(run.err))
        if (line.rfind("zel: script", 0) == 0) scriptLines.push_back(line);
    EXPECT_EQ(scriptLines,
              (std::vector<std::string>{
                  "zel: script line 2: no item \"Nope\" in the menu: menu 1 \"Nope\"",
                  "zel: script line 3: \"Options\" opens a submenu; name one of its entries: "
                  "menu 1 \"Options\"",
                  "zel: script line 4: \"Options/Toggle\" is an entry, not a submenu: menu 1 "
                  "\"Options/Toggle/More\"",
                  "zel: script line 5: no item \"-\" in the menu \"Options\": menu 1 \"Options/-\"",
                  "zel: script line 6: no item \"\" in the menu: menu 1 \"\"",
                  "zel: script line 8: window 1 has no menu: menu 1 \"Options/Toggle\"",
              }));
    // Only "Detach" reached the handler; afterwards the right button is the
    // program's again.
    EXPECT_EQ(handlerLines(run),
              (std::vector<std::string>{"menu 1 3 11 clear 0.25 texture 1", "click 1 0 3 20 20",
                                        "click 1 1 3 20 20", "done"}));
}

TEST(Menus, HandlerRunsWithTheContextOfTheWindowTheMenuWasUsedIn) {
    std::ostringstream script;
    script << "frames 2\n"
           << "menu 2 \"Control/Which\"\n"
           << "menu 1 \"Control/Which\"\n"
           // The same through the pop-up of window 2: open, hover, click.
           << "press 2 right 20 20\nrelease 2 right 20 20\n"
           << "move 2 60 " << kControlY << "\nmove 2 " << kSubX + 40 << " " << kControlY << "\n"
           << "press 2 left " << kSubX + 40 << " " << kControlY << "\n"
           << "release 2 left " << kSubX + 40 << " " << kControlY << "\n";
    RunResult run = runProgram(probe(), script.str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(handlerLines(run),
              (std::vector<std::string>{"menu 2 3 3 clear 0.75 texture 1",
                                        "menu 1 3 3 clear 0.25 texture 1",
                                        "menu 2 3 3 clear 0.75 texture 1", "done"}));
}

TEST(Menus, PointerAndKeysOpenWalkChooseAndClose) {
    std::ostringstream s;
    const int toggleX = kSubX + 40;
    // 1. Click to open, hover "Options" (its submenu opens), click "Toggle".
    s << "frames 1\npress 1 right 20 20\nrelease 1 right 20 20\n"
      << "move 1 60 " << kOptionsY << "\nmove 1 " << toggleX << " " << kOptionsY << "\n"
      << "press 1 left " << toggleX << " " << kOptionsY << "\n"
      << "release 1 left " << toggleX << " " << kOptionsY << "\n";
    // 2. Press, drag to "Control" then "Which", release there: chosen.
    s << "press 1 right 20 20\nmove 1 60 " << kControlY << "\n"
      << "move 1 " << toggleX << " " << kControlY << "\n"
      << "release 1 right " << toggleX << " " << kControlY << "\n";
    // 3. A click that does not move leaves the menu open; a left click off
    // the menu closes it, and the program hears neither half of it.
    s << "press 1 right 20 20\nrelease 1 right 20 20\n"
      << "press 1 left 290 190\nrelease 1 left 290 190\n";
    // 4. Escape closes; its press and release stay with the menu.
    s << "press 1 right 20 20\nrelease 1 right 20 20\nkey 1 Escape down\nkey 1 Escape up\n";
    // 5. The keyboard: Down to "Options", Right into it, Return on "Toggle".
    s << "press 1 right 20 20\nrelease 1 right 20 20\n"
      << "key 1 Down down\nkey 1 Down up\nkey 1 Right down\nkey 1 Right up\n"
      << "key 1 Return down\nkey 1 Return up\n";
    // 6. With the menu closed, clicks and keys are the program's again.
    s << "press 1 left 290 190\nrelease 1 left 290 190\nkey 1 Escape down\n";
    RunResult run = runProgram(probe(), s.str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(handlerLines(run),
              (std::vector<std::string>{"menu 1 2 1 clear 0.25 texture 1",
                                        "menu 1 3 3 clear 0.25 texture 1",
                                        "menu 1 2 1 clear 0.25 texture 1", "click 1 0 1 290 190",
                                        "click 1 1 1 290 190", "syskey 1 27 1", "done"}));
    EXPECT_EQ(traceLines(run, "menu opened").size(), 5u);
    EXPECT_EQ(traceLines(run, "menu closed").size(), 5u);
}

TEST(Menus, PopupPictureShowsHighlightCheckMarksSeparatorsAndArrows) {
    std::ostringstream s;
    s << "frames 1\npress 1 right 20 20\nrelease 1 right 20 20\n"
      << "move 1 60 " << kOptionsY << "\nmove 1 " << kSubX + 40 << " " << kOptionsY << "\n"
      << "capture-menu 1 menu.png\ncapture 1 frame.png\n";
    RunResult run = runProgram(probe(), s.str());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Picture menu = loadPng(run.dir + "/menu.png");
    ASSERT_TRUE(menu.valid());
    // The canvas is the 300 x 200 window: both panels fit inside it.
    EXPECT_EQ(menu.width, 300);
    EXPECT_EQ(menu.height, 200);
    auto dark = [](Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; };
    auto count = [&](int x0, int y0, int size, auto test) {
        int n = 0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) n += test(menu.at(x, y)) ? 1 : 0;
        return n;
    };
    // The window's own frame shows around the menu (clear red 0.25).
    EXPECT_NEAR(menu.at(5, 5).r, 64, 2);
    EXPECT_EQ(menu.at(5, 5).g, 0);
    // (Sampled right of the labels, which may hold text.) "Options" in the
    // top panel stays lit while its submenu is open, and
    // "Toggle", under the pointer, is lit in the submenu.
    Rgb lit = menu.at(kTopX + 105, kOptionsY), sub = menu.at(kSubX + 105, kOptionsY);
    EXPECT_EQ(lit.r, 53);
    EXPECT_EQ(lit.g, 132);
    EXPECT_EQ(lit.b, 228);
    EXPECT_EQ(sub.b, 228);
    // "Control" is not lit: the panel's background.
    Rgb plain = menu.at(kTopX + 105, kControlY);
    EXPECT_EQ(plain.r, 248);
    // "Other" (checked) shows a tick in the check column, "Toggle"
    // (unchecked) none; "Options" and "Control" show submenu arrows.
    const int checkX = kSubX + 1 + 13 - 8, otherY = 25 + 24 + 9 + 12;
    EXPECT_GT(count(checkX, otherY - 8, 16, dark), 15);
    EXPECT_EQ(count(checkX, kOptionsY - 8, 16, [](Rgb p) { return p.r > 200 && p.b < 240; }), 0);
    EXPECT_GT(count(kTopX + 140 - 20, kControlY - 6, 12, dark), 10);
    EXPECT_EQ(count(kTopX + 140 - 20, rowMiddle(25, 2) - 6, 12, dark), 0);  // "Plain"
    // The separator between "Toggle" and "Other" is one line.
    EXPECT_EQ(menu.at(kSubX + 105, 25 + 24 + 4).r, 214);
    EXPECT_EQ(menu.at(kSubX + 105, 25 + 24 + 3).r, 248);
    // The program's frame itself was left alone.
    Picture frame = loadPng(run.dir + "/frame.png");
    ASSERT_TRUE(frame.valid());
    EXPECT_NEAR(frame.at(kTopX + 105, kOptionsY).r, 64, 2);
    EXPECT_EQ(frame.at(kTopX + 105, kOptionsY).b, 0);
}

// The program changes a menu the pop-up shows: the open panel is laid out
// and drawn again at once, and the pointer hits the items as they now are.
TEST(Menus, AMenuChangedWhileOpenIsShownAndHitAsItNowIs) {
    std::ostringstream s;
    const int toggleX = kSubX + 40, addedY = 25 + 24 + 9 + 24 + 12;
    s << "frames 1\npress 1 right 20 20\nrelease 1 right 20 20\n"
      << "move 1 60 " << kOptionsY << "\nmove 1 " << toggleX << " " << kOptionsY << "\n"
      << "capture-menu 1 before.png\nwait 1000\ncapture-menu 1 after.png\n"
      << "move 1 " << toggleX << " " << addedY << "\n"
      << "press 1 left " << toggleX << " " << addedY << "\n"
      << "release 1 left " << toggleX << " " << addedY << "\n";
    RunOptions options;
    options.arguments = {"grow"};
    RunResult run = runProgram(probe(), s.str(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Picture before = loadPng(run.dir + "/before.png"), after = loadPng(run.dir + "/after.png");
    ASSERT_TRUE(before.valid());
    ASSERT_TRUE(after.valid());
    auto dark = [](Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; };
    auto ticks = [&](const Picture &picture) {  // light pixels of a tick on the lit "Toggle"
        int n = 0;
        for (int y = kOptionsY - 8; y < kOptionsY + 8; ++y)
            for (int x = kSubX + 6; x < kSubX + 22; ++x) {
                Rgb p = picture.at(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        return n;
    };
    // "Toggle" stays lit and now shows its mark.
    EXPECT_EQ(before.at(kSubX + 105, kOptionsY).b, 228);
    EXPECT_EQ(after.at(kSubX + 105, kOptionsY).b, 228);
    EXPECT_EQ(ticks(before), 0);
    EXPECT_GT(ticks(after), 15);
    // Below "Other" the window showed through; now the new entry stands
    // there, and the wider label widens the panel past its 140 pixels.
    EXPECT_NEAR(before.at(kSubX + 4, addedY).r, 64, 2);
    EXPECT_EQ(after.at(kSubX + 4, addedY).r, 248);
    int label = 0;
    for (int y = addedY - 8; y < addedY + 8; ++y)
        for (int x = kSubX + 27; x < kSubX + 140; ++x) label += dark(after.at(x, y)) ? 1 : 0;
    EXPECT_GT(label, 30);
    // It reaches past the window's right edge, so the canvas grows too.
    EXPECT_EQ(before.width, 300);
    ASSERT_GT(after.width, kSubX + 145);
    EXPECT_EQ(after.at(kSubX + 145, kOptionsY).b, 228);
    // The click on it chooses it.
    EXPECT_EQ(handlerLines(run),
              (std::vector<std::string>{"menu 1 2 12 clear 0.25 texture 1", "done"}));
    EXPECT_EQ(traceLines(run, "menu closed").size(), 1u);
}

TEST(Menus, WindowStatesChangeTheSizeHeadlessAndKeepTheContext) {
    RunResult run = runProgram(probe(),
                               "frames 1\n"
                               "menu 1 \"Control/Full\"\nframes 1\n"
                               "menu 1 \"Control/Back\"\nframes 1\n"
                               "menu 1 \"Control/Big\"\nframes 1\n"
                               "menu 1 \"Control/Icon\"\nframes 1\n"
                               "menu 1 \"Control/Small\"\nframes 1\n"
                               "menu 1 \"Control/Icon\"\nframes 1\n"
                               "menu 1 \"Control/Small\"\nframes 1\n"
                               "capture 1 last.png\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The offscreen screen is 1024 x 768: full screen and maximized take it
    // all; the way back gives the size from before; minimizing keeps it.
    std::vector<std::string> out = lines(run.out);
    std::vector<std::string> window1;
    for (const std::string &line : out)
        if (line.rfind("reshape 1", 0) == 0 || line.rfind("menu 1", 0) == 0)
            window1.push_back(line);
    // The probe prints its line first, then carries the entry out.
    EXPECT_EQ(window1, (std::vector<std::string>{
                           "reshape 1 300 200", "menu 1 3 6 clear 0.25 texture 1",
                           "reshape 1 1024 768",                                     // Full
                           "menu 1 3 7 clear 0.25 texture 1", "reshape 1 300 200",   // Back
                           "menu 1 3 5 clear 0.25 texture 1", "reshape 1 1024 768",  // Big
                           "menu 1 3 9 clear 0.25 texture 1",                        // Icon
                           "menu 1 3 8 clear 0.25 texture 1", "reshape 1 300 200",   // Small
                           "menu 1 3 9 clear 0.25 texture 1",                        // Icon
                           "menu 1 3 8 clear 0.25 texture 1",  // Small: nothing to undo
                       }));
    Picture last = loadPng(run.dir + "/last.png");
    EXPECT_EQ(last.width, 300);
    EXPECT_EQ(last.height, 200);
}

// The probe in a real X server under openbox: the right button opens the
// pop-up, hover opens a submenu, clicks choose, a click outside the
// program closes, and the window-state entries change the client size with
// the reshape handler following, the window's context and texture kept.
TEST(MenusRealWindow, PopupOpensChoosesAndClosesAndStatesResize) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";
    RunOptions options;
    options.headless = false;
    options.environment["DISPLAY"] = server.display;
    options.arguments = {"one"};
    options.timeoutSeconds = 120;
    RunningProgram running = startProgram(probe(), "", options);
    const std::string dir = running.result.dir, out = dir + "/stdout.txt";
    // Whatever fails below, the probe and the server go.
    struct Cleanup {
        XServer &server;
        RunningProgram &running;
        ~Cleanup() {
            stopProgram(running);
            stopXServer(server);
        }
    } cleanup{server, running};
    auto traced = [&](const std::string &prefix) { return countTraceLines(dir, prefix); };
    // The client area's place and size on the screen.
    int left = -1, top = -1;
    std::string size;
    auto place = [&]() {
        int width = 0, height = 0;
        if (!windowPlace(server, "Menu Probe 1", left, top, width, height)) return false;
        size = std::to_string(width) + "x" + std::to_string(height);
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return traced("handler display") > 0 && place(); }))
        << "the probe's window did not appear";
    // The states need the window manager to manage the window.
    ASSERT_TRUE(waitUntilManaged(server, "Menu Probe 1"))
        << "the window manager does not manage the window";
    ASSERT_TRUE(place());
    const ClientPointer pointer{server, left, top};
    // Opens the menu at client (20, 20).
    auto openMenu = [&] { return pointer.openMenu(20, 20, [&] { return traced("menu opened"); }); };
    auto sized = [&](const std::string &expected) {
        return waitUntil([&] { return place() && size == expected; });
    };

    // Options/Toggle by hovering into the submenu and clicking.
    ASSERT_TRUE(openMenu());
    pointer.hover(60, kOptionsY);
    std::string shot = dir + "/open.png";
    runOnDisplay(server, "import -window root " + shot);
    pointer.click(kSubX + 40, kOptionsY);
    EXPECT_TRUE(waitUntil([&] { return traced("handler menu 1 2 1") == 1; }));
    // The pop-up was on the screen: "Options" lit in the top panel.
    Picture screen = loadPng(shot);
    ASSERT_TRUE(screen.valid());
    EXPECT_EQ(screen.at(left + kTopX + 105, top + kOptionsY).b, 228);

    // A click on the desktop, outside every window of the program, closes.
    ASSERT_TRUE(openMenu());
    runOnDisplay(server, "xdotool mousemove 900 700 sleep 0.3 click 1");
    EXPECT_TRUE(waitUntil([&] { return traced("menu closed") == traced("menu opened"); }));
    // Its release went to the desktop: no button is held in the window after,
    // and a move there is a move, not a drag.
    pointer.hover(150, 150);
    EXPECT_TRUE(waitUntil([&] {
        return traced("handler move 1 150 150") + traced("handler drag 1 1 150 150") > 0;
    }));
    EXPECT_EQ(traced("handler drag"), 0) << "a move after the outside click was taken for a drag";

    // Control/Full: the screen's size; Control/Back: the size before.
    ASSERT_TRUE(openMenu());
    pointer.hover(60, kControlY);
    pointer.click(kSubX + 40, rowMiddle(25, 1) + 3 * 24);  // "Full", the 4th entry
    EXPECT_TRUE(sized("1024x768")) << size;
    EXPECT_TRUE(waitUntil([&] { return traced("handler reshape 1 1024 768") == 1; }));
    ASSERT_TRUE(openMenu());
    pointer.hover(60, kControlY);
    pointer.click(kSubX + 40, rowMiddle(25, 1) + 4 * 24);  // "Back"
    EXPECT_TRUE(sized("300x200")) << size;
    EXPECT_TRUE(waitUntil([&] { return traced("handler reshape 1 300 200") == 2; }));

    std::string console = readFile(out);
    EXPECT_NE(console.find("menu 1 3 6 clear 0.25 texture 1\n"), std::string::npos) << console;
    EXPECT_NE(console.find("menu 1 3 7 clear 0.25 texture 1\n"), std::string::npos) << console;
}
