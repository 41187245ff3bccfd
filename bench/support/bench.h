// Benchmark support: starting the project's programs with a given
// environment and timing them, medians, and the BENCH rows that
// scripts/bench.sh gathers into its table (the format is in bench/README.md).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelbench {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program built by this project, by target name: the samples sit in a
// folder of their own name, the benchmark programs in bench/.
std::string programPath(const std::string &name);
std::string benchProgramPath(const std::string &name);

// A fresh scratch directory under /tmp.
std::string scratchDirectory();

// Starts `program` in `dir` with `environment` added; standard output goes
// to dir/stdout.txt, standard error to dir/stderr.txt.
pid_t spawn(const std::string &program, const Environment &environment, const std::string &dir);

struct Outcome {
    int status = -1;    // exit status; 128 + signal; -1 when it timed out
    double wallMs = 0;  // from the fork to the exit
    double cpuMs = 0;   // user + system time of the child
};

// Waits for `child` to end, at most `timeoutMs` (it is then killed).
// `startMs` is when it was spawned (nowMs()).
Outcome waitFor(pid_t child, double startMs, double timeoutMs);

// spawn + waitFor.
Outcome runTimed(const std::string &program, const Environment &environment, const std::string &dir,
                 double timeoutMs = 30000);

double nowMs();  // a monotonic clock
double median(std::vector<double> values);
std::string readFile(const std::string &path);

// Prints one row of the table: "BENCH name|figure|unit|peer|peer figure|goal".
// `peer` may be empty (no peer: peerFigure is ignored). `goal` is empty or
// one of "<N", "<=N", ">N", ">=N" on the figure, or "ratio<N", "ratio<=N"
// on figure / peer figure. `spread`, when given, is the range of the
// per-round ratios of figure to peer ("0.98-1.07"), printed as a seventh field.
void row(const std::string &name, double figure, const std::string &unit, const std::string &peer,
         double peerFigure, const std::string &goal, const std::string &spread = "");

// The range of per-round ratios as row() takes it: "min-max".
std::string ratioSpread(const std::vector<double> &ratios);

// ---- drawing measured on both clocks, in interleaved rounds ----

double cpuMs();  // the CPU time of this process, all its threads
// The CPU time of another process, all its threads, in ms (scheduler
// statistics, nanosecond resolution); -1 when it cannot be read.
double cpuMsOfProcess(pid_t pid);

// One thing timed in rounds: `prepare` sets its state (untimed), then
// `count` calls of `draw` are timed and the round's time a call is kept.
struct DrawContestant {
    std::string name;
    std::function<void()> prepare;
    std::function<void(int)> draw;
    int count;
    std::vector<double> us;  // per-round microseconds a call
};

// Times every contestant once a round, in turn, for `rounds` rounds after
// one warm-up round. `finish` ends each batch inside the timed span (a
// glFinish); `after` runs untimed after it (putting state back).
void timeInRounds(std::vector<DrawContestant> &all, int rounds, bool cpu,
                  const std::function<void()> &finish, const std::function<void()> &after = {});

// The contestant of that name; ends the program when there is none.
DrawContestant &findContestant(std::vector<DrawContestant> &all, const std::string &name);

// Prints figure against peer (medians over the rounds, the spread of the
// per-round ratios) to the log and as a row, its name followed by the clock.
void compareRounds(const std::string &name, bool cpu, const DrawContestant &figure,
                   const DrawContestant &peer, const std::string &goal);

// A drawing benchmark's main: runs this program again twice, each time in a
// fresh process, since Mesa reads LP_NUM_THREADS when it starts: with
// LP_NUM_THREADS=0 (llvmpipe draws on the calling thread; `measure(true)`
// times CPU) and with llvmpipe's threads (`measure(false)` times the wall
// clock). Returns 1 when either run failed.
int measureOnBothClocks(int argc, char **argv, int (*measure)(bool cpu));

}  // namespace zelbench
