// Test support: runs a program headless with a script in a scratch working
// directory, and reads back what it produced (exit status, console, trace,
// captured pictures).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zeltest {

struct RunOptions {
    std::map<std::string, std::string> environment;  // added to the headless set-up
    std::vector<std::string> arguments;              // the program's command line
    std::vector<std::string> unset;                  // variables removed
    std::map<std::string, std::string> files;        // relative path -> content, written first
    std::vector<std::string> copyFrom;  // directories whose files are copied in first
    std::vector<std::string> fifos;     // relative paths made named pipes first
    long long fileSizeLimit = -1;       // the program's RLIMIT_FSIZE in bytes; -1: as it is
    int timeoutSeconds = 60;
    bool headless = true;
    bool trace = true;
};

struct RunResult {
    int exitCode = -1;       // the exit status; 128 + signal when killed
    bool timedOut = false;
    std::string out, err;    // standard output and standard error
    std::vector<std::string> trace;  // lines of ZEL_TRACE
    std::string dir;         // the working directory the program ran in
};

// The path of a program built by this project (its target name).
std::string programPath(const std::string &name);

// Runs `program` (a path) with `script` as ZEL_SCRIPT. A real-display run
// (headless off) with an empty script plays no script at all.
RunResult runProgram(const std::string &program, const std::string &script,
                     const RunOptions &options = RunOptions());

// The same in two steps, for tests that act while the program runs.
struct RunningProgram {
    int pid = -1;
    RunResult result;  // dir filled at start, the rest by finishProgram
    int timeoutSeconds = 60;
};
RunningProgram startProgram(const std::string &program, const std::string &script,
                            const RunOptions &options = RunOptions());
RunResult finishProgram(RunningProgram &running);
// Waits for the child `pid` to end, for at most `timeoutSeconds` (then it is
// killed and `timedOut` set); its exit status, 128 + signal when killed.
int waitForChild(int pid, int timeoutSeconds, bool &timedOut);
// Ends a program that is still running (at once) and reaps it.
void stopProgram(RunningProgram &running);

// How many lines of the trace in `dir` start with `prefix`, now (the
// program may still be writing it).
int countTraceLines(const std::string &dir, const std::string &prefix);

// Splits text into lines (without their line ends).
std::vector<std::string> lines(const std::string &text);

// The trace lines that start with `prefix`.
std::vector<std::string> traceLines(const RunResult &run, const std::string &prefix);

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A decoded picture, with (0, 0) at the top-left corner.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool valid() const { return width > 0 && height > 0; }
    Rgb at(int x, int y) const;
    // (x, y) with y counted from the bottom edge, as OpenGL counts it.
    Rgb atGl(int x, int y) const { return at(x, height - 1 - y); }
};

Picture loadPng(const std::string &path);

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);
bool fileExists(const std::string &path);

// The path of a fontconfig set-up that knows no font directory, so that a
// program run with FONTCONFIG_FILE set to it finds no font; "" on failure.
std::string emptyFontConfig();

}  // namespace zeltest
