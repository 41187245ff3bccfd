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
    EXPECT_EQ(out, (std::vector<std::string>{"link 0 0 0", "link 0 1 1", "link 1 2 1",
                                             "link 2 3 1", "link 3 0 0", "link 2 0 0",
                                             "link 0 2 1", "link 0 3 1", "link 4 3 1",
                                             "link 3 4 0", "link 4 4 0", "link 1 3 1",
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
    RunResult run = largeMenu({"chain-down", "2000"},
                              "frames 1\nmenu-tree 1\nmenu 1 \"" + path + "Leaf\"\n");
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
