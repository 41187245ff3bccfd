#include "compositor.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace zeltest {

namespace {

bool acceptsConnections(const std::string &path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// weston headless, or on the X server `xDisplay` when one is named; its
// output of 1024 by 768 pixels at `scale` (the logical size divided by it).
Compositor startWeston(const std::string &xDisplay, int scale) {
    Compositor compositor;
    char dir[] = "/tmp/zelwayland.XXXXXX";  // mkdtemp makes it 0700, as clients require
    if (!mkdtemp(dir)) return compositor;
    compositor.runtimeDir = dir;
    const std::string name = "wayland-zeltest";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", dir, 1);
        unsetenv("WAYLAND_DISPLAY");
        if (xDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", xDisplay.c_str(), 1);
        const std::string log = std::string(dir) + "/weston.log";
        if (!freopen("/dev/null", "w", stdout) || !freopen(log.c_str(), "w", stderr)) _exit(126);
        const std::string socket = "--socket=" + name;
        const char *backend =
            xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
        const std::string width = "--width=" + std::to_string(1024 / scale);
        const std::string height = "--height=" + std::to_string(768 / scale);
        const std::string scaled = "--scale=" + std::to_string(scale);
        execlp("weston", "weston", backend, socket.c_str(), "--idle-time=0", width.c_str(),
               height.c_str(), scaled.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0) return compositor;
    compositor.pid = pid;
    const std::string path = std::string(dir) + "/" + name;
    for (int tries = 0; tries < 150; ++tries) {
        if (acceptsConnections(path)) {
            compositor.display = name;
            return compositor;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            compositor.pid = -1;
            return compositor;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return compositor;
}

}  // namespace

bool compositorInstalled() {
    return std::system("command -v weston >/dev/null 2>&1") == 0;
}

Compositor startCompositor() {
    return startWeston("", 1);
}

Compositor startNestedCompositor(const std::string &xDisplay, int scale, const std::string &layout,
                                 const std::string &variant) {
    if (!layout.empty()) {
        const std::string command = "setxkbmap -display '" + xDisplay + "' -layout '" + layout +
                                    "'" + (variant.empty() ? "" : " -variant '" + variant + "'");
        if (std::system(command.c_str()) != 0) return Compositor();
    }
    return startWeston(xDisplay, scale);
}

void stopCompositor(Compositor &compositor) {
    if (compositor.pid > 0) {
        kill(compositor.pid, SIGTERM);
        waitpid(compositor.pid, nullptr, 0);
    }
    compositor.pid = -1;
    if (!compositor.runtimeDir.empty())
        std::system(("rm -rf '" + compositor.runtimeDir + "'").c_str());
    compositor.runtimeDir.clear();
    compositor.display.clear();
}

}  // namespace zeltest
