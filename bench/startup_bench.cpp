// Start-up benchmark: from the start of the process to its first frame on
// the screen and its exit, for the template and for two peers drawing the
// same picture (freeglut, bare SDL2), in real windows on a private Xvfb with
// a window manager. All contestants run in one session, interleaved, so that
// a change of machine load touches them alike; the figures are medians.
//
// What "first frame" means for each:
// - template: a script ("frames 1", then "close 1") lets the first frame be
//   presented and then sends the close request; the program destroys its
//   window and returns from its loop as it does when a user closes it. SDL
//   creates the window mapped, so that frame is on the screen.
// - SDL2 peer: SDL_CreateWindow returns once the window is mapped; it draws,
//   swaps, destroys its window and quits.
// - freeglut peer: freeglut may draw before the window is mapped, and such a
//   frame is never seen; its first frame that counts is the first one swapped
//   after the window was reported visible. Then it destroys its window and
//   returns from its loop.
//
// Besides the figures, it prints where each peer's start-up time goes (the
// peers' BENCH_PHASES output) and what the template costs with its OpenGL
// context made by SDL (EGL, ZEL_GL=sdl) and without the two costs of SDL's own
// initialisation that no program can avoid (the locale's compose table for
// the X input method, the session-bus connection).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "xserver.h"

using namespace zelbench;

namespace {

struct Contestant {
    std::string name;
    std::string program;
    Environment environment;
    std::vector<double> wallMs, cpuMs;
    int failures = 0;
    int expectedStatus = 0;
    std::vector<double> roundWallMs{};  // per measured round; 0 when it failed
};

// Medians of the peers' "phase NAME MS" lines, as step lengths.
std::string phaseBreakdown(const std::string &program, const Environment &environment, int reps) {
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> order;
    for (int rep = 0; rep < reps; ++rep) {
        std::string dir = scratchDirectory();
        Outcome outcome = runTimed(program, environment, dir);
        if (outcome.status != 0) continue;
        std::istringstream lines(readFile(dir + "/stderr.txt"));
        std::string word, name;
        double at = 0, previous = 0;
        while (lines >> word >> name >> at) {
            if (word != "phase") continue;
            if (!steps.count(name)) order.push_back(name);
            steps[name].push_back(at - previous);
            previous = at;
        }
    }
    std::string text;
    char buffer[64];
    for (const std::string &name : order) {
        std::snprintf(buffer, sizeof buffer, " %s %.1f", name.c_str(), median(steps[name]));
        text += buffer;
    }
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 15;
    if (reps < 1) reps = 15;

    zeltest::XServer server = zeltest::startXServer(true);
    if (server.display.empty()) {
        std::fprintf(stderr, "startup_bench: no Xvfb could be started; nothing measured\n");
        return 0;
    }
    std::string dir = scratchDirectory();
    {
        FILE *script = std::fopen((dir + "/first-frame.zel").c_str(), "w");
        if (!script) return 1;
        std::fputs("# the first frame, then the close a user makes\nframes 1\nclose 1\n", script);
        std::fclose(script);
    }
    // A plain real run: none of the library's testing variables but the
    // script, on our own display.
    const Environment common = {{"DISPLAY", server.display}, {"ZEL_HEADLESS", ""},
                                {"ZEL_TRACE", ""},           {"ZEL_RECORD", ""},
                                {"ZEL_SCRIPT", ""},          {"BENCH_PHASES", ""}};
    auto with = [&](Environment extra) {
        Environment all = common;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const std::string script = dir + "/first-frame.zel";
    const std::string badScript = dir + "/does-not-parse.zel";
    {
        FILE *bad = std::fopen(badScript.c_str(), "w");
        if (!bad) return 1;
        std::fputs("no-such-verb\n", bad);
        std::fclose(bad);
    }
    const Environment noSdlInitCosts = {{"LC_ALL", "C"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};

    std::vector<Contestant> contestants = {
        {"freeglut peer", benchProgramPath("bench_glut_peer"), with({}), {}, {}, 0},
        {"template", programPath("template"), with({{"ZEL_SCRIPT", script}}), {}, {}, 0},
        {"SDL2 peer", benchProgramPath("bench_sdl_peer"), with({}), {}, {}, 0},
        {"SDL2 peer, EGL",
         benchProgramPath("bench_sdl_peer"),
         with({{"SDL_VIDEO_X11_FORCE_EGL", "1"}}),
         {},
         {},
         0},
        {"template, SDL's EGL context",
         programPath("template"),
         with({{"ZEL_SCRIPT", script}, {"ZEL_GL", "sdl"}}),
         {},
         {},
         0},
        {"template, C locale, no session bus",
         programPath("template"),
         with({{"ZEL_SCRIPT", script}, noSdlInitCosts[0], noSdlInitCosts[1]}),
         {},
         {},
         0},
        {"freeglut peer, C locale, no session bus",
         benchProgramPath("bench_glut_peer"),
         with({noSdlInitCosts[0], noSdlInitCosts[1]}),
         {},
         {},
         0},
        // Loading each program with its libraries, and nothing else: the
        // peers return at the top of main; the template stops in
        // zelInitContext on a script that does not parse (status 2), before
        // the window system is started.
        {"load only: freeglut peer",
         benchProgramPath("bench_glut_peer"),
         with({{"BENCH_EXIT_AT_START", "1"}}),
         {},
         {},
         0},
        {"load only: template",
         programPath("template"),
         with({{"ZEL_SCRIPT", badScript}}),
         {},
         {},
         0,
         2},
        {"load only: SDL2 peer",
         benchProgramPath("bench_sdl_peer"),
         with({{"BENCH_EXIT_AT_START", "1"}}),
         {},
         {},
         0},
    };

    // One warm-up round (page cache, the X server's first clients), then the
    // measured rounds, each starting with the next contestant.
    const size_t n = contestants.size();
    for (int rep = -1; rep < reps; ++rep) {
        for (size_t k = 0; k < n; ++k) {
            Contestant &c = contestants[(k + size_t(rep + 1)) % n];
            std::string runDir = scratchDirectory();
            Outcome outcome = runTimed(c.program, c.environment, runDir, 20000);
            if (rep < 0) continue;
            c.roundWallMs.resize(size_t(reps), 0);
            if (outcome.status != c.expectedStatus) {
                c.failures++;
                std::fprintf(stderr, "startup_bench: %s ended with status %d: %s\n", c.name.c_str(),
                             outcome.status, readFile(runDir + "/stderr.txt").c_str());
                continue;
            }
            c.wallMs.push_back(outcome.wallMs);
            c.cpuMs.push_back(outcome.cpuMs);
            c.roundWallMs[size_t(rep)] = outcome.wallMs;
        }
    }

    std::printf("Start-up to the first frame on the screen and exit, %d runs each, medians\n",
                reps);
    std::printf("(Xvfb %s with openbox)\n", server.display.c_str());
    for (const Contestant &c : contestants)
        std::printf("  %-42s %7.1f ms wall  %7.1f ms CPU  %d failed\n", c.name.c_str(),
                    median(c.wallMs), median(c.cpuMs), c.failures);

    std::printf("Where the peers' time goes (ms per step, medians):\n");
    const int phaseReps = reps < 9 ? reps : 9;
    std::printf("  freeglut:                %s\n",
                phaseBreakdown(benchProgramPath("bench_glut_peer"), with({{"BENCH_PHASES", "1"}}),
                               phaseReps)
                    .c_str());
    std::printf(
        "  SDL2, GLX:               %s\n",
        phaseBreakdown(benchProgramPath("bench_sdl_peer"), with({{"BENCH_PHASES", "1"}}), phaseReps)
            .c_str());
    std::printf(
        "  SDL2, EGL:               %s\n",
        phaseBreakdown(benchProgramPath("bench_sdl_peer"),
                       with({{"BENCH_PHASES", "1"}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}}), phaseReps)
            .c_str());
    std::printf(
        "  SDL2, EGL, C locale:     %s\n",
        phaseBreakdown(
            benchProgramPath("bench_sdl_peer"),
            with({{"BENCH_PHASES", "1"}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}, noSdlInitCosts[0]}),
            phaseReps)
            .c_str());
    std::printf(
        "  SDL2, EGL, no session bus:%s\n",
        phaseBreakdown(
            benchProgramPath("bench_sdl_peer"),
            with({{"BENCH_PHASES", "1"}, {"SDL_VIDEO_X11_FORCE_EGL", "1"}, noSdlInitCosts[1]}),
            phaseReps)
            .c_str());
    std::printf("  SDL2, EGL, C locale, no session bus:%s\n",
                phaseBreakdown(benchProgramPath("bench_sdl_peer"),
                               with({{"BENCH_PHASES", "1"},
                                     {"SDL_VIDEO_X11_FORCE_EGL", "1"},
                                     noSdlInitCosts[0],
                                     noSdlInitCosts[1]}),
                               phaseReps)
                    .c_str());

    auto wall = [&](size_t i) { return median(contestants[i].wallMs); };
    // The range of the per-round ratios of contestant i to contestant j.
    auto spread = [&](size_t i, size_t j) {
        std::vector<double> ratios;
        for (int r = 0; r < reps; ++r) {
            double a = contestants[i].roundWallMs[size_t(r)],
                   b = contestants[j].roundWallMs[size_t(r)];
            if (a > 0 && b > 0) ratios.push_back(a / b);
        }
        return ratioSpread(ratios);
    };
    row("start-up to first frame and exit: template", wall(1), "ms", "freeglut", wall(0),
        "ratio<=1.10", spread(1, 0));
    row("start-up to first frame and exit: bare SDL2", wall(2), "ms", "freeglut", wall(0), "");
    row("start-up: template over bare SDL2 on EGL", wall(1), "ms", "SDL2 EGL", wall(3), "",
        spread(1, 3));
    row("start-up: template with SDL's EGL context (ZEL_GL=sdl)", wall(4), "ms", "freeglut",
        wall(0), "", spread(4, 0));
    row("start-up: template, C locale, no session bus", wall(5), "ms", "freeglut, same", wall(6),
        "", spread(5, 6));
    row("start-up: loading the program and its libraries, template", wall(8), "ms", "freeglut",
        wall(7), "", spread(8, 7));
    zeltest::stopXServer(server);
    int failures = 0;
    for (const Contestant &c : contestants) failures += c.failures;
    return failures ? 1 : 0;
}
