// Test support: a private X server (Xvfb), optionally with a window
// manager, for the tests that drive real windows.
#pragma once

#include <functional>
#include <string>

namespace zeltest {

struct XServer {
    std::string display;  // ":N", empty when the server could not start
    std::string authFile;  // the clients' XAUTHORITY when the server checks them
    int serverPid = -1;
    int managerPid = -1;
};

// Starts Xvfb on a free display at 1024x768x24, and openbox on it when
// `windowManager` is set. Waits until the server answers and the manager has
// claimed the screen; managerPid stays -1 when it never does. With
// `checkClients` the server takes only clients that bring its cookie, which
// `authFile` (written here) holds for every display.
XServer startXServer(bool windowManager, bool checkClients = false,
                     const std::string &authFile = "");
// Whether Xvfb is on the PATH, as startXServer runs it: a test that skips
// without a server asks this.
bool xserverInstalled();
void stopXServer(XServer &server);

// Runs a shell command with DISPLAY set to the server; returns its output.
std::string runOnDisplay(const XServer &server, const std::string &command, int *status = nullptr);

// The client area's place on the screen and its size, of the window with
// that title, as xwininfo reports it; false while there is no such window.
bool windowPlace(const XServer &server, const std::string &title, int &left, int &top, int &width,
                 int &height);

// Polls `condition` every 100 ms until it holds or `timeoutMs` passes; the
// window system and the program answer in their own time.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000);

// Waits until the window manager manages the window with that title (it then
// lists the window's allowed actions); it may come up late on a busy machine.
bool waitUntilManaged(const XServer &server, const std::string &title);

// The X id of the window the window manager reports active on the root
// window (_NET_ACTIVE_WINDOW); 0 while none is, as in the middle of a focus
// change.
unsigned long activeWindow(const XServer &server);

// Asks the window manager to activate the window with X id `window` (as
// xdotool prints it) and waits until the manager reports it active on the
// root window (_NET_ACTIVE_WINDOW); false when it never does. From then on
// keys reach the window, and the manager's key bindings act on it.
// `xdotool windowactivate --sync` is no such wait: it gives up as soon as it
// reads no active window, as it does in the middle of every focus change.
bool activateWindow(const XServer &server, const std::string &window);

// The pointer, driven by xdotool at client coordinates of one window whose
// client area starts at (left, top) on the screen; the test keeps those two
// up to date as the window moves.
struct ClientPointer {
    const XServer &server;
    const int &left, &top;

    // Moves there and gives the program time to answer.
    void hover(int x, int y) const;
    // Moves there and clicks the left button.
    void click(int x, int y) const;
    // Right-clicks once at (x, y) and waits until `openedCount()` grows;
    // false when it never does.
    bool openMenu(int x, int y, const std::function<int()> &openedCount) const;
};

}  // namespace zeltest
