#include "xserver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zeltest {

namespace {

pid_t spawn(const std::string &display, const char *const argv[]) {
    pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    return child;
}

bool answers(const std::string &display) {
    std::string command = "DISPLAY=" + display + " xdpyinfo >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

XServer startXServer(bool windowManager) {
    XServer server;
    // Displays from :90 up; a lock file marks one in use.
    for (int number = 90 + int(getpid() % 100); number < 400; ++number) {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(lock.c_str(), F_OK) == 0) continue;
        std::string display = ":" + std::to_string(number);
        const char *argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1024x768x24",
                              "-nolisten", "tcp", nullptr};
        pid_t pid = spawn(display, argv);
        // Tests running side by side may pick the same free number: the
        // server that lost the race exits, and the display that answers is
        // the winner's. Only a display whose server is still ours counts.
        auto ours = [pid]() { return waitpid(pid, nullptr, WNOHANG) == 0; };
        for (int i = 0; i < 100 && ours() && !answers(display); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ours()) continue;  // reaped by waitpid
        if (!answers(display)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            continue;
        }
        server.display = display;
        server.serverPid = pid;
        break;
    }
    if (server.display.empty() || !windowManager) return server;
    const char *argv[] = {"openbox", "--sm-disable", nullptr};
    server.managerPid = spawn(server.display, argv);
    // The manager is ready once it has claimed the screen's WM selection.
    for (int i = 0; i < 100; ++i) {
        std::string out = runOnDisplay(server, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        if (out.find("window id") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return server;
}

void stopXServer(XServer &server) {
    for (int *pid : {&server.managerPid, &server.serverPid}) {
        if (*pid > 0) {
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = -1;
        }
    }
    server.display.clear();
}

std::string runOnDisplay(const XServer &server, const std::string &command, int *status) {
    std::string full = "DISPLAY=" + server.display + " " + command;
    std::string output;
    FILE *pipe = popen(full.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    int code = pclose(pipe);
    if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

}  // namespace zeltest
