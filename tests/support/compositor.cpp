#include "compositor.h"

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

// A runtime directory of the compositor's own (mkdtemp makes it 0700, as
// clients require); empty when it could not be made.
std::string runtimeDirectory() {
    char dir[] = "/tmp/zelwayland.XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

// Forks the compositor: in the child `exec` sets its environment (DISPLAY
// as `xDisplay` names, XDG_RUNTIME_DIR) and runs it, its standard error
// going to `compositor.log`. Then waits up to 15 s until the socket that
// `socket` names (empty until there is one) takes connections.
void launch(Compositor &compositor, const std::string &xDisplay, const std::function<void()> &exec,
            const std::function<std::string()> &socket) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", compositor.runtimeDir.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        if (xDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", xDisplay.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen(compositor.log.c_str(), "w", stderr))
            _exit(126);
        exec();
        _exit(127);
    }
    if (pid < 0) return;
    compositor.pid = pid;
    for (int tries = 0; tries < 150; ++tries) {
        const std::string name = socket();
        if (!name.empty() && acceptsConnections(compositor.runtimeDir + "/" + name)) {
            compositor.display = name;
            return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            compositor.pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// weston headless, or on the X server `xDisplay` when one is named; its
// output of 1024 by 768 pixels at `scale` (the logical size divided by it).
Compositor startWeston(const std::string &xDisplay, int scale) {
    Compositor compositor;
    compositor.runtimeDir = runtimeDirectory();
    if (compositor.runtimeDir.empty()) return compositor;
    compositor.log = compositor.runtimeDir + "/weston.log";
    const std::string name = "wayland-zeltest";
    launch(
        compositor, xDisplay,
        [&] {
            const std::string socket = "--socket=" + name;
            const char *backend =
                xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so";
            const std::string width = "--width=" + std::to_string(1024 / scale);
            const std::string height = "--height=" + std::to_string(768 / scale);
            const std::string scaled = "--scale=" + std::to_string(scale);
            execlp("weston", "weston", backend, socket.c_str(), "--idle-time=0", width.c_str(),
                   height.c_str(), scaled.c_str(), static_cast<char *>(nullptr));
        },
        [&] { return name; });
    return compositor;
}

// sway's configuration for the tests: no bar, background program, nag
// bar or X server; every window floats (at its own size, centred), the
// data source probe's in the output's top-left corner so that it leaves
// the others uncovered; borders none, so that a client area shows alone;
// the focus moves by clicks only.
constexpr const char *kSwayConfig = R"(swaynag_command -
xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
mouse_warping none
for_window [title=".*"] floating enable
for_window [title="^Data source$"] move position 0 0
)";

// The name of the Wayland socket in `dir`, or "" before there is one (sway
// chooses a free name itself).
std::string waylandSocketIn(const std::string &dir) {
    std::string found;
    if (DIR *listing = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) found = name;
        }
        closedir(listing);
    }
    return found;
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

bool swayInstalled() {
    return std::system("command -v sway >/dev/null 2>&1") == 0;
}

Compositor startNestedSway(const std::string &xDisplay) {
    Compositor compositor;
    compositor.runtimeDir = runtimeDirectory();
    if (compositor.runtimeDir.empty()) return compositor;
    compositor.log = compositor.runtimeDir + "/sway.log";
    const std::string config = compositor.runtimeDir + "/sway.conf";
    {
        std::ofstream out(config);
        out << kSwayConfig;
        if (!out.flush()) return compositor;
    }
    // sway refuses to run as root: there it runs as nobody, the owner of
    // its runtime directory (the tests' clients, root, reach it still).
    const bool root = geteuid() == 0;
    if (root && (chown(compositor.runtimeDir.c_str(), 65534, 65534) != 0 ||
                 chmod(config.c_str(), 0644) != 0))
        return compositor;
    launch(
        compositor, xDisplay,
        [&] {
            if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(125);
            // The X11 backend draws with pixman: the machine may have no GPU.
            setenv("WLR_BACKENDS", "x11", 1);
            setenv("WLR_RENDERER", "pixman", 1);
            setenv("WLR_X11_OUTPUTS", "1", 1);
            // Every protocol error the compositor sends is logged.
            setenv("WAYLAND_DEBUG", "server", 1);
            execlp("sway", "sway", "--config", config.c_str(), static_cast<char *>(nullptr));
        },
        [&] { return waylandSocketIn(compositor.runtimeDir); });
    return compositor;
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
    compositor.log.clear();
    compositor.display.clear();
}

}  // namespace zeltest
