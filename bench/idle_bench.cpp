// Idle benchmark: the CPU an open, untouched window costs. The template
// (and, for reference, the freeglut peer kept open) runs in a real window on
// a private Xvfb with openbox; once its window is on the screen and its first
// frames are drawn, its CPU time (all threads) and the wake-ups of its main
// thread are read over 5 seconds without any input. The library's loop
// sleeps in the window system's wait call, so both stay near zero.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench.h"
#include "xserver.h"

using namespace zelbench;

namespace {

// Context switches of the main thread: each one is a wake-up of the loop.
long switchesOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line)) {
        long value = 0;
        if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &value) == 1) total += value;
        if (std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &value) == 1)
            total += value;
    }
    return total;
}

struct Idle {
    double cpuPercent = -1;
    double wakeupsPerSecond = -1;
    bool closed = false;
};

Idle measure(const zeltest::XServer &server, const std::string &program, Environment environment,
             double seconds) {
    Idle idle;
    environment.push_back({"DISPLAY", server.display});
    for (const char *variable : {"ZEL_HEADLESS", "ZEL_SCRIPT", "ZEL_TRACE", "ZEL_RECORD"})
        environment.push_back({variable, ""});
    std::string dir = scratchDirectory();
    double start = nowMs();
    pid_t child = spawn(program, environment, dir);
    std::string id;
    while (id.empty() && nowMs() - start < 20000) {
        std::string found = zeltest::runOnDisplay(
            server, "xdotool search --onlyvisible --name '^Basic Template$' 2>/dev/null");
        id = found.substr(0, found.find('\n'));
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!id.empty()) {
        // Let the first frames and the window manager's events settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        double cpuBefore = cpuMsOfProcess(child);
        long switchesBefore = switchesOf(child);
        double at = nowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
        double elapsed = nowMs() - at;
        idle.cpuPercent = (cpuMsOfProcess(child) - cpuBefore) / elapsed * 100.0;
        idle.wakeupsPerSecond = double(switchesOf(child) - switchesBefore) / (elapsed / 1000.0);
        zeltest::runOnDisplay(server, "wmctrl -i -c " + id + " 2>/dev/null");
    }
    Outcome outcome = waitFor(child, nowMs(), 10000);
    idle.closed = outcome.status == 0;
    if (!idle.closed)
        std::fprintf(stderr, "idle_bench: %s did not end cleanly (status %d): %s\n",
                     program.c_str(), outcome.status, readFile(dir + "/stderr.txt").c_str());
    return idle;
}

}  // namespace

int main() {
    zeltest::XServer server = zeltest::startXServer(true);
    if (server.display.empty()) {
        std::fprintf(stderr, "idle_bench: no Xvfb could be started; nothing measured\n");
        return 0;
    }
    const double seconds = 5;
    Idle zel = measure(server, programPath("template"), {}, seconds);
    Idle glut =
        measure(server, benchProgramPath("bench_glut_peer"), {{"BENCH_KEEP_OPEN", "1"}}, seconds);
    zeltest::stopXServer(server);
    std::printf(
        "An idle window over %.0f s: template %.3f %% CPU, %.1f wake-ups/s; "
        "freeglut %.3f %% CPU, %.1f wake-ups/s\n",
        seconds, zel.cpuPercent, zel.wakeupsPerSecond, glut.cpuPercent, glut.wakeupsPerSecond);
    row("idle window, CPU over 5 s: template", zel.cpuPercent, "%", "freeglut", glut.cpuPercent,
        "<1");
    row("idle window, loop wake-ups: template", zel.wakeupsPerSecond, "per s", "freeglut",
        glut.wakeupsPerSecond, "");
    return zel.closed && glut.closed && zel.cpuPercent >= 0 ? 0 : 1;
}
