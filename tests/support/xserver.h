// Test support: a private X server (Xvfb), optionally with a window
// manager, for the tests that drive real windows.
#pragma once

#include <string>

namespace zeltest {

struct XServer {
    std::string display;  // ":N", empty when the server could not start
    int serverPid = -1;
    int managerPid = -1;
};

// Starts Xvfb on a free display at 1024x768x24, and openbox on it when
// `windowManager` is set. Waits until the server answers.
XServer startXServer(bool windowManager);
void stopXServer(XServer &server);

// Runs a shell command with DISPLAY set to the server; returns its output.
std::string runOnDisplay(const XServer &server, const std::string &command, int *status = nullptr);

}  // namespace zeltest
