// Test support: a program run on a private X server with a window manager,
// followed through the lines it prints; the program and the server go when
// the run goes, however the test ends.
#pragma once

#include <string>
#include <vector>

#include "run.h"
#include "xserver.h"

namespace zeltest {

struct ProgramOnServer {
    XServer server;
    RunningProgram running;
    std::string out;  // the program's standard output
    size_t seen = 0;  // console lines already looked at

    ProgramOnServer() = default;
    ProgramOnServer(const ProgramOnServer &) = delete;
    ProgramOnServer &operator=(const ProgramOnServer &) = delete;
    ~ProgramOnServer();

    // Starts the server with openbox, then `program` on it (a real-display
    // run of `options`, DISPLAY set); false when the server or the window
    // manager did not come up.
    bool startOnServer(const std::string &program, RunOptions options);
    // Starts `program` on the server already started.
    void startProgramOnServer(const std::string &program, RunOptions options);
    // Every line printed so far, and whether `line` is among them.
    std::vector<std::string> lines() const;
    bool printed(const std::string &line) const;
    // The title of the window that has the focus.
    std::string focused() const;
    // The lines printed since the last call, up to the first that is `until`
    // (waiting for it); what came so far when it never comes. Lines after it
    // are left for the next call.
    std::vector<std::string> linesUntil(const std::string &until);
    // Takes every line printed so far as seen.
    void skipToNow() { seen = lines().size(); }
};

}  // namespace zeltest
