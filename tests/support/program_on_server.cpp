/*
 * Drives a program on a private X server and follows it through the file its standard output goes
 * to. The server has to be up first, because the program takes its DISPLAY from it. That file is
 * read afresh on each query, and `seen` marks how many of its lines linesUntil() has already
 * handed out.
 */
#include "program_on_server.h"

#include <algorithm>
#include <utility>

namespace zeltest {

ProgramOnServer::~ProgramOnServer() {
    stopProgram(running);
    stopXServer(server);
}

bool ProgramOnServer::startOnServer(const std::string &program, RunOptions options) {
    server = startXServer(true);
    if (server.display.empty() || server.managerPid <= 0) return false;
    startProgramOnServer(program, std::move(options));
    return true;
}

void ProgramOnServer::startProgramOnServer(const std::string &program, RunOptions options) {
    options.headless = false;
    options.trace = false;
    options.environment["DISPLAY"] = server.display;
    running = startProgram(program, "", options);
    out = running.result.dir + "/stdout.txt";
}

std::vector<std::string> ProgramOnServer::lines() const { return zeltest::lines(readFile(out)); }

bool ProgramOnServer::printed(const std::string &line) const {
    std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string ProgramOnServer::focused() const {
    std::string name = runOnDisplay(server, "xdotool getwindowfocus getwindowname 2>/dev/null");
    return name.substr(0, name.find('\n'));
}

std::vector<std::string> ProgramOnServer::linesUntil(const std::string &until) {
    std::vector<std::string> fresh;
    waitUntil([&] {
        std::vector<std::string> all = lines();
        fresh.assign(all.begin() + std::min(seen, all.size()), all.end());
        auto found = std::find(fresh.begin(), fresh.end(), until);
        if (found == fresh.end()) return false;
        fresh.erase(found + 1, fresh.end());
        return true;
    });
    // With `seen` at 2 and five lines printed, a match on the fourth returns two lines and moves
    // `seen` to 4. On a timeout the last poll's lines are returned and counted.
    seen += fresh.size();
    return fresh;
}

}  // namespace zeltest
