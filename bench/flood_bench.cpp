// Event-flood benchmark: 100,000 scripted pointer moves into a program whose
// move handler counts them and asks for a redisplay each time (headless).
// Every move must reach the handler, the redisplay requests must merge into
// a few frames, and each move must cost little: the figures are per move,
// with the reading of the script included (the difference to a run of the
// same program with a script of no moves) and without it (the dispatch alone,
// timed inside the program).
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"

using namespace zelbench;

namespace {

constexpr int kMoves = 100000;

struct Seen {
    int moves = -1, frames = -1, lastX = -1, lastY = -1;
    double initMs = 0, dispatchMs = 0, wallMs = 0;
};

bool runFlood(const std::string &script, Seen &seen) {
    std::string dir = scratchDirectory();
    Outcome outcome = runTimed(
        benchProgramPath("bench_flood_program"),
        {{"ZEL_HEADLESS", "1"}, {"ZEL_SCRIPT", script}, {"ZEL_TRACE", ""}, {"ZEL_RECORD", ""}}, dir,
        60000);
    if (outcome.status != 0) {
        std::fprintf(stderr, "flood_bench: the program ended with status %d: %s\n", outcome.status,
                     readFile(dir + "/stderr.txt").c_str());
        return false;
    }
    std::string out = readFile(dir + "/stdout.txt");
    if (std::sscanf(out.c_str(), "moves %d frames %d last %d %d init_ms %lf dispatch_ms %lf",
                    &seen.moves, &seen.frames, &seen.lastX, &seen.lastY, &seen.initMs,
                    &seen.dispatchMs) != 6) {
        std::fprintf(stderr, "flood_bench: unexpected output: %s\n", out.c_str());
        return false;
    }
    seen.wallMs = outcome.wallMs;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 7;
    if (reps < 1) reps = 7;
    std::string dir = scratchDirectory();
    const std::string flood = dir + "/flood.zel", empty = dir + "/empty.zel";
    int lastX = 0, lastY = 0;
    {
        std::string text = "# 100000 pointer moves in one burst\nframes 1\n";
        char line[64];
        for (int i = 0; i < kMoves; ++i) {
            lastX = (i * 7) % 250;
            lastY = (i * 13) % 300;
            std::snprintf(line, sizeof line, "move 1 %d %d\n", lastX, lastY);
            text += line;
        }
        text += "frames 1\nclose 1\n";
        FILE *file = std::fopen(flood.c_str(), "w");
        FILE *none = std::fopen(empty.c_str(), "w");
        if (!file || !none) return 1;
        std::fputs(text.c_str(), file);
        std::fputs("frames 1\nframes 1\nclose 1\n", none);
        std::fclose(file);
        std::fclose(none);
    }

    std::vector<double> floodWall, emptyWall, dispatch, init, emptyInit;
    Seen seen;
    bool allSeen = true;
    for (int rep = -1; rep < reps; ++rep) {  // one warm-up round
        Seen base;
        if (!runFlood(flood, seen) || !runFlood(empty, base)) return 1;
        allSeen = allSeen && seen.moves == kMoves && seen.lastX == lastX && seen.lastY == lastY;
        if (rep < 0) continue;
        floodWall.push_back(seen.wallMs);
        emptyWall.push_back(base.wallMs);
        dispatch.push_back(seen.dispatchMs);
        init.push_back(seen.initMs);
        emptyInit.push_back(base.initMs);
    }
    double perMoveTotal = (median(floodWall) - median(emptyWall)) * 1000.0 / kMoves;
    double perMoveDispatch = median(dispatch) * 1000.0 / kMoves;
    double perMoveParse = (median(init) - median(emptyInit)) * 1000.0 / kMoves;
    std::printf(
        "Event flood, %d moves, %d runs, medians: whole run %.1f ms (no moves: %.1f ms), "
        "script read %.1f ms, dispatch %.1f ms; the handler saw %d moves%s, %d frames\n",
        kMoves, reps, median(floodWall), median(emptyWall), median(init), median(dispatch),
        seen.moves, allSeen ? " (all, the last one last)" : " (NOT ALL)", seen.frames);
    row("event flood: per move, script read and dispatch", perMoveTotal, "us", "", 0, "<2");
    row("event flood: per move, dispatch only", perMoveDispatch, "us", "", 0, "<2");
    row("event flood: per move, script read", perMoveParse, "us", "", 0, "");
    row("event flood: moves the handler saw", allSeen ? seen.moves : -1, "moves", "", 0,
        ">=100000");
    row("event flood: frames drawn for 100000 moves", seen.frames, "frames", "", 0, "<1000");
    return allSeen ? 0 : 1;
}
