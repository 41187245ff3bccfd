/*
 * Runs a program as a child process in a scratch directory of its own and exchanges everything
 * with it through files there. startProgram() fills the directory, forks and returns while the
 * child runs; finishProgram() waits and reads the files back, whereas stopProgram() kills the
 * child and reads nothing. Both set `pid` to -1 once the child is reaped, so a repeated call
 * cannot signal or wait for a process that has since got the same number.
 */
#include "run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace zeltest {

std::string programPath(const std::string &name) {
    return std::string(ZEL_BINARY_DIR) + "/" + name + "/" + name;
}

std::string emptyFontConfig() {
    char pattern[] = "/tmp/zelfonts.XXXXXX";
    const char *dir = mkdtemp(pattern);
    if (!dir) return "";
    std::string path = std::string(dir) + "/fonts.conf";
    writeFile(path,
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
              "<fontconfig></fontconfig>\n");
    return path;
}

namespace {

// Every run of a test process gets a directory inside one scratch folder;
// the folder goes when the process ends with every test passed, and stays
// (for a look, or to replay a script) when one failed.
std::string scratchRoot() {
    static std::string root;
    if (!root.empty()) return root;
    char pattern[] = "/tmp/zeltest.XXXXXX";
    const char *made = mkdtemp(pattern);
    root = made ? made : "/tmp";
    if (made) {
        // Registered only for a folder made here: with the fallback to /tmp there is no handler,
        // so /tmp itself is not removed.
        std::atexit([] {
            const ::testing::UnitTest *tests = ::testing::UnitTest::GetInstance();
            if (tests && tests->Passed()) {
                std::error_code ignored;
                fs::remove_all(root, ignored);
            }
        });
    }
    return root;
}

}  // namespace

RunningProgram startProgram(const std::string &program, const std::string &script,
                            const RunOptions &options) {
    RunningProgram running;
    running.timeoutSeconds = options.timeoutSeconds;
    RunResult &result = running.result;
    std::string pattern = scratchRoot() + "/run.XXXXXX";
    const char *dir = mkdtemp(pattern.data());
    // `pid` is still -1 here, so finishProgram() returns at once with exit code -1 and
    // stopProgram() does nothing. A failed fork() below ends the same way.
    if (!dir) return running;
    result.dir = dir;
    // Where two sources hold the same relative path, the later one in `copyFrom` wins.
    for (const std::string &source : options.copyFrom)
        fs::copy(source, result.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto &file : options.files) writeFile(result.dir + "/" + file.first, file.second);
    for (const std::string &fifo : options.fifos) {
        fs::path p(result.dir + "/" + fifo);
        fs::create_directories(p.parent_path());
        mkfifo(p.c_str(), 0644);
    }
    writeFile(result.dir + "/script.zel", script);

    // Unwritten output would otherwise be written twice, once by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        // The relative file names below depend on this directory change. Failures leave through
        // _exit(), since exit() would run the clean-up handler inherited from the parent and could
        // delete the scratch folder under it.
        if (chdir(result.dir.c_str()) != 0) _exit(126);
        if (options.headless) setenv("ZEL_HEADLESS", "1", 1);
        if (!script.empty() || options.headless) setenv("ZEL_SCRIPT", "script.zel", 1);
        if (options.trace) setenv("ZEL_TRACE", "trace.txt", 1);
        // The limit holds for every file the process writes, and a driver
        // with a shader missing from its disk cache writes one (or a new
        // index of over a megabyte) while the window is made: SIGXFSZ would
        // end the run before the library writes anything.
        if (options.fileSizeLimit >= 0) setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // The caller's changes come after the defaults and can override them; a variable both
        // unset and in `environment` ends up set.
        for (const std::string &variable : options.unset) unsetenv(variable.c_str());
        for (const auto &variable : options.environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(126);
        if (options.fileSizeLimit >= 0) {
            // Only the soft limit changes; the hard one is read first and passed back as it was.
            // The limit survives execv().
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(options.fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        std::vector<char *> argv{const_cast<char *>(program.c_str())};
        for (const std::string &argument : options.arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv() fails, so a program that cannot be started shows up as exit
        // code 127.
        _exit(127);
    }
    running.pid = child;
    return running;
}

int waitForChild(int pid, int timeoutSeconds, bool &timedOut) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            // A child killed here yields 128 + 9 = 137. One that ended just before the signal
            // keeps its own status, though `timedOut` is set all the same.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult finishProgram(RunningProgram &running) {
    RunResult &result = running.result;
    if (running.pid <= 0) return result;
    result.exitCode = waitForChild(running.pid, running.timeoutSeconds, result.timedOut);
    running.pid = -1;
    result.out = readFile(result.dir + "/stdout.txt");
    result.err = readFile(result.dir + "/stderr.txt");
    result.trace = lines(readFile(result.dir + "/trace.txt"));
    return result;
}

void stopProgram(RunningProgram &running) {
    if (running.pid <= 0) return;
    // SIGKILL cannot be caught or ignored, so the wait below needs no time limit.
    kill(running.pid, SIGKILL);
    waitpid(running.pid, nullptr, 0);
    running.pid = -1;
}

int countTraceLines(const std::string &dir, const std::string &prefix) {
    int n = 0;
    // A line shorter than `prefix` does not match, and an empty prefix counts every line.
    for (const std::string &line : lines(readFile(dir + "/trace.txt")))
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

RunResult runProgram(const std::string &program, const std::string &script,
                     const RunOptions &options) {
    RunningProgram running = startProgram(program, script, options);
    return finishProgram(running);
}

}  // namespace zeltest
