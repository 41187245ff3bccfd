// A 60 Hz timer that draws nothing: the CPU a second of ticks costs the
// library's loop, against the same program on freeglut and on GLFW. Each
// program opens one window on a private Xvfb with openbox, draws its first
// frame and then only counts the ticks of a 16 ms timer. Interleaved rounds
// (the order rotated each round): once a window is on the screen and 0.5 s
// have passed, the CPU time of all the process's threads is read over 3 s;
// the window is then closed through the window manager and the program
// prints the ticks it saw. LP_NUM_THREADS=0 for all (nothing is drawn).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "xserver.h"

using namespace zelbench;

namespace {

struct Contestant {
    std::string name, program;
    std::vector<double> cpuMsPerSecond, ticksPerSecond;
};

// One run; false when the program could not be measured.
bool measure(const zeltest::XServer &server, Contestant &c, double seconds) {
    Environment environment = {{"DISPLAY", server.display}, {"LP_NUM_THREADS", "0"}};
    for (const char *variable : {"ZEL_HEADLESS", "ZEL_SCRIPT", "ZEL_TRACE", "ZEL_RECORD"})
        environment.push_back({variable, ""});
    const std::string dir = scratchDirectory();
    const double start = nowMs();
    const pid_t child = spawn(c.program, environment, dir);
    std::string id;
    while (id.empty() && nowMs() - start < 20000) {
        std::string found = zeltest::runOnDisplay(
            server, "xdotool search --onlyvisible --name '^Timer Bench$' 2>/dev/null");
        id = found.substr(0, found.find('\n'));
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double cpu = -1, elapsed = 0;
    if (!id.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = cpuMsOfProcess(child);
        const double at = nowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
        cpu = cpuMsOfProcess(child) - before;
        elapsed = (nowMs() - at) / 1000.0;
        zeltest::runOnDisplay(server, "wmctrl -i -c " + id + " 2>/dev/null");
    }
    const Outcome outcome = waitFor(child, nowMs(), 10000);
    long ticks = -1;
    const std::string out = readFile(dir + "/stdout.txt");
    if (outcome.status != 0 || cpu < 0 || std::sscanf(out.c_str(), "ticks %ld", &ticks) != 1) {
        std::fprintf(stderr, "timer_bench: %s did not run cleanly (status %d): %s\n",
                     c.program.c_str(), outcome.status, readFile(dir + "/stderr.txt").c_str());
        return false;
    }
    c.cpuMsPerSecond.push_back(cpu / elapsed);
    // The whole run's ticks over its whole time, near enough to see the rate.
    c.ticksPerSecond.push_back(double(ticks) / ((nowMs() - start) / 1000.0));
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    zeltest::XServer server = zeltest::startXServer(true);
    if (server.display.empty()) {
        std::fprintf(stderr, "timer_bench: no Xvfb could be started; nothing measured\n");
        return 0;
    }
    std::vector<Contestant> all = {{"Zel", benchProgramPath("bench_timer_zel"), {}, {}},
                                   {"freeglut", benchProgramPath("bench_timer_glut"), {}, {}},
                                   {"GLFW", benchProgramPath("bench_timer_glfw"), {}, {}}};
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round)
        for (size_t i = 0; i < all.size() && ok; ++i)
            ok = measure(server, all[(i + size_t(round)) % all.size()], 3.0);
    zeltest::stopXServer(server);
    if (!ok) return 1;
    std::printf("a 16 ms timer drawing nothing, CPU ms per second (median of %d rounds):\n", rounds);
    for (const Contestant &c : all)
        std::printf("  %-9s %6.2f ms/s, %5.1f ticks/s\n", c.name.c_str(), median(c.cpuMsPerSecond),
                    median(c.ticksPerSecond));
    for (size_t p = 1; p < all.size(); ++p) {
        std::vector<double> ratios;
        for (size_t r = 0; r < all[0].cpuMsPerSecond.size(); ++r)
            ratios.push_back(all[0].cpuMsPerSecond[r] / all[p].cpuMsPerSecond[r]);
        row("60 Hz timer drawing nothing, CPU per second: Zel", median(all[0].cpuMsPerSecond),
            "ms", all[p].name, median(all[p].cpuMsPerSecond), "ratio<=1", ratioSpread(ratios));
    }
    return 0;
}
