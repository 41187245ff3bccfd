// Calls from a thread the contexts do not belong to: the thread probe calls
// every function the header exports from a second thread while its loop
// runs, headless and on a real X server. Each call must be refused (0),
// said in the trace (and on standard error in a debug build), and leave
// the program going on as if it had not been made.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

const char *const kWhy = "called on a thread other than the one that made the live contexts";

// Every function zel.h exports, read from the header itself, so that a
// function added later is missed by no one.
std::vector<std::string> exportedFunctions() {
    const std::string header = readFile(std::string(ZEL_SOURCE_DIR) + "/zel/include/zel.h");
    std::vector<std::string> names;
    const std::regex declaration(R"(ZEL_API\s+[A-Za-z0-9_]+\s*\*?\s*(zel[A-Za-z0-9]+)\s*\()");
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// What the probe prints after the second thread's calls, when none of them
// had an effect.
const std::vector<std::string> kAfter = {
    "after: context 1 fresh 0 time -1 function none",
    "after: window 1 is 120x90, clipboard \"mine\"",
    "after: image 4x4 freed 1, foreign.tga absent",
    "after: next window 2, menu 2, font 2",
    "after: foreign handlers called 0",
    "after: loop returned, freed 1",
    "after: other thread context 1 window 1 freed 1",
    "after: this thread while it lived 0 (context 0)",
    "after: this thread again 1 freed 1",
};

void checkRun(const RunResult &run) {
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> names = exportedFunctions();
    ASSERT_GT(names.size(), 60u);
    std::vector<std::string> expected = {"create 1 1"};
    for (const std::string &name : names) expected.push_back("foreign " + name + " 0");
    expected.insert(expected.end(), kAfter.begin(), kAfter.end());
    // The probe's table is in its own order: compare the foreign lines as a set.
    std::vector<std::string> printed = lines(run.out);
    std::multiset<std::string> printedForeign, expectedForeign;
    std::vector<std::string> printedRest, expectedRest;
    for (const std::string &line : printed)
        (line.rfind("foreign ", 0) == 0 ? (void)printedForeign.insert(line)
                                        : printedRest.push_back(line));
    for (const std::string &line : expected)
        (line.rfind("foreign ", 0) == 0 ? (void)expectedForeign.insert(line)
                                        : expectedRest.push_back(line));
    EXPECT_EQ(printedForeign, expectedForeign);
    EXPECT_EQ(printedRest, expectedRest);
    // Each refusal is in the trace, and on standard error in a debug build.
    const std::set<std::string> trace(run.trace.begin(), run.trace.end());
    for (const std::string &name : names) {
        EXPECT_EQ(trace.count("ignored " + name + ": " + kWhy), 1u) << name;
#ifndef NDEBUG
        EXPECT_NE(run.err.find("zel: " + name + " ignored: " + kWhy + "\n"), std::string::npos)
            << name;
#endif
    }
}

TEST(Threads, EveryCallFromAnotherThreadIsRefusedHeadless) {
    RunOptions options;
    options.unset = {"ZEL_SCRIPT"};  // real time: the loop turns while the thread calls
    options.timeoutSeconds = 60;
    // Each refusal is also reported, for context 0: the trace says so.
    options.environment["ZEL_TRACE_ERRORS"] = "1";
    const RunResult run = runProgram(programPath("thread_probe"), "", options);
    checkRun(run);
    size_t refused = 0, reported = 0;
    for (const std::string &line : run.trace) {
        refused += line.size() > std::strlen(kWhy) &&
                   line.compare(line.size() - std::strlen(kWhy), std::string::npos, kWhy) == 0;
        reported += line == "error 0 6 ZEL_ERROR_WRONG_THREAD";
    }
    EXPECT_GE(refused, exportedFunctions().size());
    EXPECT_EQ(reported, refused);
}

TEST(Threads, EveryCallFromAnotherThreadIsRefusedOnX11) {
    XServer server = startXServer(false);
    ASSERT_FALSE(server.display.empty()) << "Xvfb could not start";
    RunOptions options;
    options.headless = false;
    options.environment["DISPLAY"] = server.display;
    options.timeoutSeconds = 60;
    const RunResult run = runProgram(programPath("thread_probe"), "", options);
    stopXServer(server);
    checkRun(run);
}

}  // namespace
