// A small program for the tests of large menu trees: one 300 x 200 window
// whose menu is built in the shape the first argument names, N (the second
// argument) deep, wide or long:
//   chain-up N     N submenus in a chain, linked from the bottom up; the
//                  deepest holds the entry "Leaf"
//   chain-down N   the same chain, linked from the top down
//   shared N       N levels; each level's two items "A" and "B" open the
//                  same next level; the last holds the entry "Leaf"
//   entries N      N entries "Entry 1" to "Entry N" with ids 1 to N
//   label N        an entry whose label is N letters long (id 1), then
//                  "Short" (id 2)
//   links          a table of submenu links, each printed with its result
// The menu handler prints "menu WINDOW MENU ENTRY".
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zel.h"

static ZelContext context = 0;

static void onCreate(ZelContext ctx, int32_t windowId, int32_t flag) {
    if (flag == 0) zelDestroyWindow(ctx, windowId);
}

static void onDisplay(ZelContext ctx, int32_t windowId) {
    glClearColor(0.0f, 0.25f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(ctx, windowId);
}

static void onMenu(ZelContext, int32_t windowId, int32_t menuId, int32_t entryId) {
    std::printf("menu %d %d %d\n", windowId, menuId, entryId);
    std::fflush(stdout);
}

// A chain of `depth` submenus under `top`, each opened by an item "a"; the
// last holds "Leaf". Returns the submenus, top first.
static std::vector<int32_t> chain(int32_t top, long depth, bool bottomUp) {
    std::vector<int32_t> menus{top};
    for (long i = 0; i < depth; ++i) menus.push_back(zelCreateSubMenu(context));
    zelAddMenuEntry(context, menus.back(), "Leaf", 1, 0);
    for (long i = 0; i < depth; ++i) {
        size_t parent = size_t(bottomUp ? depth - 1 - i : i);
        zelAddSubMenu(context, menus[parent], "a", menus[parent + 1], 0);
    }
    return menus;
}

// Links in a fresh set of submenus s[0..4]: each line is the link and what
// zelAddSubMenu returned (0: refused as a loop).
static void links() {
    int32_t s[5];
    for (int32_t &id : s) id = zelCreateSubMenu(context);
    struct Link {
        int from, to;
    } table[] = {
        {0, 0},                          // a menu inside itself
        {0, 1}, {1, 2}, {2, 3}, {3, 0},  // closes the chain 0-1-2-3 into a loop
        {2, 0},                          // a shorter loop
        {0, 2},                          // a second way down: no loop
        {0, 3}, {4, 3}, {3, 4},          // 4 opens 3 already
        {4, 4}, {1, 3},                  // one more way down
        {3, 1},                          // through 1-2-3 and 1-3
    };
    for (const Link &link : table)
        std::printf("link %d %d %d\n", link.from, link.to,
                    zelAddSubMenu(context, s[link.from], "x", s[link.to], 0));
}

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Large Menu Probe", 50, 50, 300, 200);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);

    int32_t top = zelCreateMenu(context, onMenu);
    if (mode == "chain-up" || mode == "chain-down") {
        std::vector<int32_t> menus = chain(top, n, mode == "chain-up");
        // The top menu inside the deepest would be a loop; the deepest
        // inside the top menu is only a second way to it.
        std::printf("loop %d shortcut %d\n", zelAddSubMenu(context, menus.back(), "Top", top, 0),
                    zelAddSubMenu(context, top, "Bottom", menus.back(), 0));
    } else if (mode == "shared") {
        int32_t level = top;
        for (long i = 0; i < n; ++i) {
            int32_t next = zelCreateSubMenu(context);
            zelAddSubMenu(context, level, "A", next, 0);
            zelAddSubMenu(context, level, "B", next, 0);
            level = next;
        }
        zelAddMenuEntry(context, level, "Leaf", 1, 0);
    } else if (mode == "entries") {
        for (long i = 1; i <= n; ++i)
            zelAddMenuEntry(context, top, ("Entry " + std::to_string(i)).c_str(), int32_t(i), 0);
    } else if (mode == "label") {
        zelAddMenuEntry(context, top, std::string(size_t(n > 0 ? n : 0), 'W').c_str(), 1, 0);
        zelAddMenuEntry(context, top, "Short", 2, 0);
    } else if (mode == "links") {
        links();
    }
    zelAssignMenuToWindow(context, top, 1);
    std::printf("built\n");
    std::fflush(stdout);

    zelMainLoop(context);
    zelFreeContext(&context);
    std::printf("done\n");
    return 0;
}
