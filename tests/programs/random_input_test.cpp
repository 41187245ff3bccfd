// Seeded random input against each program, headless: pointer, buttons,
// keys with modifiers, resizes (0 by 0 and very large), close requests at
// random moments, menu choices, and handler calls with edge values. Every
// run must end with status 0 in time and without a sanitizer report.
//
// Each run prints its seed; a failing run leaves its script behind, to be
// replayed with ZEL_SCRIPT. ZEL_RANDOM_RUNS sets the number of runs per
// program (50 by default), ZEL_RANDOM_SEED the first seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "run.h"

using namespace zeltest;

namespace {

// Turns a seed into a script and plays it. Each test hands a Program to playRandomRuns, which asks
// randomScript for one script per seed, passes it to runProgram and judges the exit status, the
// time limit and the error output. randomScript reads the window count and the menu flag to decide
// which lines it may write. No random state carries over from one seed to the next, so a single
// seed can be played alone.
struct Program {
    const char *name;
    int windows;
    bool hasMenu;
};

// randomScript picks from these four tables by literal counts: 28 keys, 3 buttons, 12 menu paths,
// 10 edge values. Change the count with the table: an added entry would otherwise not be picked,
// and after a removal the index could run past the end.
const char *kKeys[] = {"a", "Z", "7", "%", "space", "F1", "F12", "Left", "Page_Down", "Home",
                       "Delete", "Caps_Lock", "Shift_L", "Shift_R", "Control_L", "Control_R",
                       "Super_L", "Super_R", "Escape", "Tab", "BackSpace", "Return", "KP_Add",
                       "KP_Decimal", "Num_Lock", "Print", "Scroll_Lock", "Pause"};
const char *kButtons[] = {"left", "middle", "right"};
const char *kMenuPaths[] = {"Control/Screenshot", "Control/Maximize", "Control/Minimize",
                            "Control/Restore",    "Control/Fullscreen", "Control/Windowed",
                            "Control/Exit",       "Scene/Scene 1",    "Scene/Scene 2",
                            "Options/Blending",   "Options/Polygon Smooth",
                            "Options/Smooth Shading"};
const long long kEdgeValues[] = {0, -1, 3, 41, 99, 255, 321, -2147483647LL - 1, 2147483647LL, 100000};

std::string randomScript(const Program &program, unsigned seed) {
    std::mt19937 random(seed);
    // The standard fixes the output of mt19937 but not that of uniform_int_distribution, so taking
    // the remainder keeps a seed's numbers the same with any library. n must be above 0. One more
    // or one fewer pick shifts every later choice, and old seeds then give other scripts.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto edge = [&]() { return kEdgeValues[pick(10)]; };
    // One in four is an edge value; the rest run from -50 to 649, so some are negative.
    auto coordinate = [&]() { return pick(4) == 0 ? edge() : (long long)pick(700) - 50; };
    std::ostringstream script;
    script << "# random input, seed " << seed << "\n";
    if (pick(2)) script << "mouse " << pick(6) << (pick(2) ? " wheel" : "") << "\n";
    std::vector<int> open;
    for (int w = 1; w <= program.windows; ++w) open.push_back(w);
    int steps = 10 + pick(60);
    // Between 10 and 69 steps. The test for an empty list must come first, because pick(0) would
    // take a remainder by zero.
    for (int step = 0; step < steps && !open.empty(); ++step) {
        int window = open[size_t(pick(int(open.size())))];
        switch (pick(14)) {
        case 0: script << "frames " << pick(4) << "\n"; break;
        case 1: case 2: script << "move " << window << " " << coordinate() << " " << coordinate() << "\n"; break;
        case 3:
            script << (pick(2) ? "press " : "release ") << window << " " << kButtons[pick(3)] << " "
                   << coordinate() << " " << coordinate() << "\n";
            break;
        case 4: case 5:
            // One key line in three is "up", one in six "repeat" (2/3 * 1/4) and half are "down".
            // They are not paired, so a key can go up without having gone down.
            script << "key " << window << " " << kKeys[pick(28)] << " "
                   << (pick(3) == 0 ? "up" : (pick(4) == 0 ? "repeat" : "down")) << "\n";
            break;
        case 6:
            if (pick(3) == 0)
                script << "resize " << window << " " << 1 + pick(2400) << " " << 1 + pick(1600) << "\n";
            else
                script << "resize " << window << " " << 1 + pick(500) << " " << 1 + pick(400) << "\n";
            break;
        case 7:
            // Each size is 0 in 11 cases of 20: half the time directly, and once in ten when
            // edge() is asked. The resize lines above start at 1, so zero sizes come from here.
            script << "call reshape " << window << " " << (pick(2) ? 0 : edge()) << " "
                   << (pick(2) ? 0 : edge()) << "\n";
            break;
        case 8:
            script << "call click " << window << " " << edge() << " " << edge() << " " << coordinate()
                   << " " << coordinate() << "\n";
            break;
        case 9:
            script << (pick(2) ? "call key " : "call syskey ") << window << " " << edge() << " "
                   << edge() << "\n";
            break;
        case 10: script << "call create " << window << " " << edge() << "\n"; break;
        case 11:
            if (program.hasMenu)
                script << "menu " << window << " \"" << kMenuPaths[pick(12)] << "\"\n";
            else
                script << "wheel " << window << " " << pick(7) - 3 << " " << coordinate() << " "
                       << coordinate() << "\n";
            break;
        case 12: script << "wait " << pick(200) << "\n"; break;
        case 13:
            // Two times in three this step writes nothing. A closed window leaves the list, so no
            // later line names it; find succeeds because the number was taken from this list.
            if (pick(3) == 0) {
                script << "close " << window << "\n";
                open.erase(std::find(open.begin(), open.end(), window));
            }
            break;
        }
    }
    return script.str();
}

int envInt(const char *name, int fallback) {
    // An unset or empty variable gives the fallback.
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

void playRandomRuns(const Program &program, const RunOptions &base = RunOptions()) {
    std::string path = programPath(program.name);
    if (!fileExists(path)) GTEST_SKIP() << program.name << " is not built";
    int runs = envInt("ZEL_RANDOM_RUNS", 50);
    unsigned first = unsigned(envInt("ZEL_RANDOM_SEED", 1));
    // With the defaults this plays seeds 1 to 50. ZEL_RANDOM_SEED=17 with ZEL_RANDOM_RUNS=1 plays
    // seed 17 alone.
    for (unsigned seed = first; seed < first + unsigned(runs); ++seed) {
        std::printf("%s: seed %u\n", program.name, seed);
        std::string script = randomScript(program, seed);
        RunOptions options = base;
        options.trace = false;
        options.timeoutSeconds = 120;
        RunResult run = runProgram(path, script, options);
        // The exit status is not enough: the undefined behaviour sanitizer by default prints
        // "runtime error" and lets the program go on, possibly to status 0.
        bool sanitizer = run.err.find("Sanitizer") != std::string::npos ||
                         run.err.find("runtime error") != std::string::npos;
        bool ok = run.exitCode == 0 && !run.timedOut && !sanitizer;
        EXPECT_TRUE(ok) << program.name << " seed " << seed << ": exit " << run.exitCode
                        << (run.timedOut ? " (timed out)" : "") << "; replay with ZEL_HEADLESS=1 "
                        << "ZEL_SCRIPT=" << run.dir << "/script.zel\n"
                        << run.err;
        if (!ok) return;
    }
}

}  // namespace

TEST(RandomInput, Template) { playRandomRuns({"template", 1, false}); }
TEST(RandomInput, Keymouse) { playRandomRuns({"keymouse", 1, false}); }
TEST(RandomInput, Bufferedfont) { playRandomRuns({"bufferedfont", 1, false}); }
TEST(RandomInput, Multiwindow) { playRandomRuns({"multiwindow", 6, false}); }

TEST(RandomInput, Images) {
    // The sample textures, made once for every run.
    char pattern[] = "/tmp/zeltextures.XXXXXX";
    // mkdtemp writes the final name into its argument, which is why pattern is an array and not a
    // pointer to a literal.
    std::string dir = mkdtemp(pattern);
    std::string command =
        std::string(ZEL_BINARY_DIR) + "/tools/make_textures " + dir + "/textures >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    RunOptions options;
    options.copyFrom = {dir};
    playRandomRuns({"images", 1, true}, options);
}
