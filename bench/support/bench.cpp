/*
 * Runs programs as child processes and times them, times batches of calls inside the current
 * process, and prints the results as text rows. For a child, the clock is read before the fork,
 * and the status and resource usage that the kernel reports at its end become the Outcome. For
 * drawing, the program re-executes itself once per clock, and each measured round appends one
 * figure to every contestant. Comparisons pair those figures by index, so both contestants must
 * come from the same timing run.
 */
#include "bench.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zelbench {

std::string programPath(const std::string &name) {
    return std::string(ZEL_BINARY_DIR) + "/" + name + "/" + name;
}

std::string benchProgramPath(const std::string &name) {
    return std::string(ZEL_BINARY_DIR) + "/bench/" + name;
}

std::string scratchDirectory() {
    // mkdtemp rewrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/zelbench.XXXXXX";
    const char *dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

pid_t spawn(const std::string &program, const Environment &environment, const std::string &dir) {
    // What the parent has not written yet must not be written by the child too.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        // A failed set-up ends with 126 and a failed exec with 127, and waitFor reports both like
        // any exit status. _exit skips the exit handlers inherited from the parent.
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const auto &variable : environment) {
            // An empty value removes the variable. Entries apply in order, so the last one for a
            // name wins: ZEL_SCRIPT="" followed by ZEL_SCRIPT=path leaves the path set.
            if (variable.second.empty())
                unsetenv(variable.first.c_str());
            else
                setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
        // Relative names, so these must be opened after the chdir to land in `dir`.
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        close(out);
        close(err);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return child;
}

Outcome waitFor(pid_t child, double startMs, double timeoutMs) {
    Outcome outcome;
    int status = 0;
    rusage usage{};
    // A pidfd wakes the wait the moment the child ends, so the wall time
    // carries no polling delay.
    int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    while (true) {
        // Checked before any sleep, so a child that has already ended is collected at once.
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        double left = startMs + timeoutMs - nowMs();
        if (left <= 0) {
            kill(child, SIGKILL);
            // Reaps the killed child so that no zombie stays. Its status and usage are dropped:
            // the outcome keeps status -1 and cpuMs 0.
            wait4(child, &status, 0, &usage);
            if (pidfd >= 0) close(pidfd);
            outcome.wallMs = nowMs() - startMs;
            return outcome;
        }
        if (pidfd >= 0) {
            pollfd waitOn{pidfd, POLLIN, 0};
            // The + 1 makes up for the truncation: with 0.4 ms left the timeout is 1, not 0, which
            // would spin.
            poll(&waitOn, 1, int(std::min(left, 1000.0)) + 1);
        } else {
            // Without a pidfd the wall time can include up to about one such sleep.
            usleep(200);
        }
    }
    outcome.wallMs = nowMs() - startMs;
    if (pidfd >= 0) close(pidfd);
    // A child killed by signal 11 gives 139.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    return outcome;
}

Outcome runTimed(const std::string &program, const Environment &environment, const std::string &dir,
                 double timeoutMs) {
    double start = nowMs();
    pid_t child = spawn(program, environment, dir);
    return waitFor(child, start, timeoutMs);
}

// Takes a copy, so sorting leaves the caller's round order intact for pairing. {4, 1, 3, 2} gives
// 2.5, and an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void row(const std::string &name, double figure, const std::string &unit, const std::string &peer,
         double peerFigure, const std::string &goal, const std::string &spread) {
    std::string tail = spread.empty() ? std::string() : "|" + spread;
    // Without a peer its two fields stay empty but present, so the goal is still the sixth field.
    if (peer.empty())
        std::printf("BENCH %s|%.6g|%s|||%s%s\n", name.c_str(), figure, unit.c_str(), goal.c_str(),
                    tail.c_str());
    else
        std::printf("BENCH %s|%.6g|%s|%s|%.6g|%s%s\n", name.c_str(), figure, unit.c_str(),
                    peer.c_str(), peerFigure, goal.c_str(), tail.c_str());
    std::fflush(stdout);
}

std::string ratioSpread(const std::vector<double> &ratios) {
    if (ratios.empty()) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f-%.3f", *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    return text;
}

// Adds up the first schedstat field, nanoseconds on the CPU, over the threads listed now; a thread
// that has already ended is not counted.
double cpuMsOfProcess(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir) return -1;
    double total = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        // A thread may end between the listing and this read; it then adds nothing.
        if (stat >> ns) total += ns / 1e6;
    }
    closedir(dir);
    return total;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void timeInRounds(std::vector<DrawContestant> &all, int rounds, bool cpu,
                  const std::function<void()> &finish, const std::function<void()> &after) {
    for (int round = -1; round < rounds; ++round)  // round -1 warms up
        for (DrawContestant &c : all) {
            // Repeated in each round, because the other contestants have run since and may have
            // changed the state.
            c.prepare();
            double start = cpu ? cpuMs() : nowMs();
            for (int i = 0; i < c.count; ++i) c.draw(i);
            finish();
            double ms = (cpu ? cpuMs() : nowMs()) - start;
            if (after) after();
            // A batch of 400 draws taking 2 ms is kept as 5 us a call; `count` must not be 0.
            if (round >= 0) c.us.push_back(ms * 1000 / c.count);
        }
}

// The reference points into `all`, so adding contestants afterwards can invalidate it.
DrawContestant &findContestant(std::vector<DrawContestant> &all, const std::string &name) {
    for (DrawContestant &c : all)
        if (c.name == name) return c;
    std::fprintf(stderr, "no contestant %s\n", name.c_str());
    std::exit(1);
}

void compareRounds(const std::string &name, bool cpu, const DrawContestant &figure,
                   const DrawContestant &peer, const std::string &goal) {
    std::vector<double> ratios;
    // Dividing within a round cancels load that slows both alike: 10/8 and 20/16 both give 1.25.
    for (size_t i = 0; i < figure.us.size() && i < peer.us.size(); ++i)
        ratios.push_back(figure.us[i] / peer.us[i]);
    const char *clock = cpu ? "CPU time, LP_NUM_THREADS=0" : "wall time, llvmpipe threads";
    std::printf("%s (%s): %.2f us against %.2f us, per-round ratios %.3f to %.3f, median %.3f\n",
                name.c_str(), clock, median(figure.us), median(peer.us),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(ratios));
    row(name + " (" + clock + ")", median(figure.us), "us", peer.name, median(peer.us), goal,
        ratioSpread(ratios));
}

int measureOnBothClocks(int argc, char **argv, int (*measure)(bool cpu)) {
    // The re-executed child arrives here with its clock's name and measures instead of forking
    // again.
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return measure(std::strcmp(argv[2], "cpu") == 0);
    int status = 0;
    for (const char *clock : {"cpu", "wall"}) {
        // Puts the parent's pending text ahead of what the child prints to the same output.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            if (std::strcmp(clock, "cpu") == 0)
                setenv("LP_NUM_THREADS", "0", 1);
            else
                unsetenv("LP_NUM_THREADS");
            // Names the running binary itself, whatever argv[0] or the current directory is.
            execl("/proc/self/exe", argv[0], "--measure", clock, static_cast<char *>(nullptr));
            _exit(127);
        }
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        // A failed run is remembered, but the other clock is still measured.
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
    }
    return status;
}

}  // namespace zelbench
