/*
 * Plays one script of menu choices, pointer presses and keys into the menu probe, then prints its
 * output, errors and trace.
 */
#include <gtest/gtest.h>
#include "run.h"
using namespace zeltest;
TEST(Menus, Smoke) {
    RunResult run = runProgram(std::string(ZEL_BINARY_DIR) + "/tests/menu_probe",
        "frames 1\nmenu-tree 1\nmenu 1 \"Options/Toggle\"\nmenu-tree 1\nmenu 2 \"Control/Which\"\nmenu 1 \"Nope\"\nmenu 1 \"Options\"\nmenu 1 \"Options/Toggle/X\"\nmenu 1 \"Deep/Deeper/Leaf\"\n"
        "press 1 right 20 20\nrelease 1 right 20 20\nmove 1 40 50\ncapture-menu 1 m.png\nkey 1 Escape down\nkey 1 Escape up\nmenu 1 \"Control/Full\"\nmenu 1 \"Control/Back\"\nmenu 1 \"Control/Quit\"\n");
    std::cout << run.out << "---\n" << run.err << "---\n";
    // Searching at position 0 only drops lines that begin with "frame "; a window line containing
    // "frame resizable" further along is still printed.
    for (auto &l : run.trace) if (l.rfind("frame ",0)!=0) std::cout << l << "\n";
}
