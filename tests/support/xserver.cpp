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
        std::string log = "/tmp/obtest." + std::to_string(getpid()) + ".log";
        if (!freopen("/dev/null", "w", stdout) || !freopen(log.c_str(), "w", stderr)) _exit(126);
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    return child;
}

// An authority file with one MIT-MAGIC-COOKIE-1 entry for any host and
// display (family FamilyWild, no address and no display number).
bool writeAuthFile(const std::string &path) {
    const std::string name = "MIT-MAGIC-COOKIE-1";
    std::string entry = {'\xff', '\xff', 0, 0, 0, 0, 0, char(name.size())};
    entry += name;
    entry += {0, 16};
    for (int i = 0; i < 16; ++i) entry += char(0x40 + i * 7);
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    return std::fclose(file) == 0 && written;
}

bool answers(const std::string &display, const std::string &authFile) {
    std::string command = "DISPLAY=" + display +
                          (authFile.empty() ? "" : " XAUTHORITY=" + authFile) +
                          " xdpyinfo >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

XServer startXServer(bool windowManager, bool checkClients, const std::string &authFile) {
    XServer server;
    if (checkClients && !writeAuthFile(authFile)) return server;
    // Xvfb chooses a free display itself and writes its number to a pipe,
    // so tests that start servers at the same moment never share one.
    int fds[2];
    if (pipe(fds) != 0) return server;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        std::string fd = std::to_string(fds[1]);
        // -noreset: by default the server resets each time its last client
        // leaves (the probe below, a program the test ended), and a client
        // that connects during a reset is dropped.
        if (checkClients)
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", "-auth", authFile.c_str(),
                   static_cast<char *>(nullptr));
        else
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return server;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (checkClients) server.authFile = authFile;
    if (number.empty() || !answers(":" + number, server.authFile)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return server;
    }
    server.display = ":" + number;
    server.serverPid = pid;
    if (server.display.empty() || !windowManager) return server;
    const char *argv[] = {"openbox", "--sm-disable", nullptr};
    server.managerPid = spawn(server.display, argv);
    // The manager is ready once it has claimed the screen's WM selection.
    // On a loaded machine that can take many seconds; a window mapped before
    // then is never managed, and a close asked of the manager never reaches
    // it, so a manager that does not come up counts as not started.
    bool ready = waitUntil(
        [&] {
            std::string out =
                runOnDisplay(server, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
            return out.find("window id") != std::string::npos;
        },
        60000);
    if (!ready && server.managerPid > 0) {
        kill(server.managerPid, SIGKILL);
        waitpid(server.managerPid, nullptr, 0);
        server.managerPid = -1;
    }
    return server;
}

bool xserverInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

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

bool windowPlace(const XServer &server, const std::string &title, int &left, int &top, int &width,
                 int &height) {
    std::string info = runOnDisplay(server, "xwininfo -name '" + title + "' 2>/dev/null");
    size_t x = info.find("Absolute upper-left X:"), y = info.find("Absolute upper-left Y:");
    size_t w = info.find("Width:"), h = info.find("Height:");
    if (x == std::string::npos || y == std::string::npos || w == std::string::npos ||
        h == std::string::npos)
        return false;
    left = std::stoi(info.substr(x + 22));
    top = std::stoi(info.substr(y + 22));
    width = std::stoi(info.substr(w + 6));
    height = std::stoi(info.substr(h + 7));
    return true;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool waitUntilManaged(const XServer &server, const std::string &title) {
    return waitUntil([&] {
        return runOnDisplay(server,
                            "xprop -name '" + title + "' _NET_WM_ALLOWED_ACTIONS 2>/dev/null")
                   .find("_NET_WM_ACTION") != std::string::npos;
    });
}

unsigned long activeWindow(const XServer &server) {
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x60000c"; "# 0x0" or no
    // property while nothing has the focus.
    std::string out = runOnDisplay(server, "xprop -root _NET_ACTIVE_WINDOW 2>/dev/null");
    size_t at = out.find("# ");
    return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 2, nullptr, 0);
}

bool activateWindow(const XServer &server, const std::string &window) {
    unsigned long wanted = std::strtoul(window.c_str(), nullptr, 0);
    if (wanted == 0) return false;
    runOnDisplay(server, "xdotool windowactivate " + window + " 2>/dev/null");
    return waitUntil([&] { return activeWindow(server) == wanted; });
}

namespace {
std::string screenPoint(const ClientPointer &pointer, int x, int y) {
    return std::to_string(pointer.left + x) + " " + std::to_string(pointer.top + y);
}
}  // namespace

void ClientPointer::hover(int x, int y) const {
    runOnDisplay(server, "xdotool mousemove " + screenPoint(*this, x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void ClientPointer::click(int x, int y) const {
    runOnDisplay(server, "xdotool mousemove " + screenPoint(*this, x, y) + " sleep 0.3 click 1");
}

bool ClientPointer::openMenu(int x, int y, const std::function<int()> &openedCount) const {
    int before = openedCount();
    runOnDisplay(server, "xdotool mousemove " + screenPoint(*this, x, y) + " sleep 0.2 click 3");
    return waitUntil([&] { return openedCount() > before; });
}

}  // namespace zeltest
