// Building menu trees: a chain of 10,000 submenus linked from the bottom up
// and from the top down (each link is checked for a loop), and a tree of
// 10,000 entries in 100 submenus of one top menu. No window is needed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench.h"
#include "zel.h"

namespace {

void onMenu(ZelContext, int32_t, int32_t, int32_t) {}

void Chain(benchmark::State &state, bool bottomUp) {
    const int depth = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ZelContext context = 0;
        zelInitContext(&context);
        std::vector<int32_t> menus{zelCreateMenu(context, onMenu)};
        for (int i = 0; i < depth; ++i) menus.push_back(zelCreateSubMenu(context));
        state.ResumeTiming();
        for (int i = 0; i < depth; ++i) {
            size_t parent = size_t(bottomUp ? depth - 1 - i : i);
            zelAddSubMenu(context, menus[parent], "a", menus[parent + 1], 0);
        }
        state.PauseTiming();
        zelFreeContext(&context);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(Chain, BottomUp, true)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Chain, TopDown, false)->Arg(10000)->Unit(benchmark::kMillisecond);

void WideTree(benchmark::State &state) {
    for (auto _ : state) {
        ZelContext context = 0;
        zelInitContext(&context);
        int32_t top = zelCreateMenu(context, onMenu);
        for (int s = 0; s < 100; ++s) {
            int32_t sub = zelCreateSubMenu(context);
            for (int e = 0; e < 100; ++e) zelAddMenuEntry(context, sub, "Entry", e, 0);
            zelAddSubMenu(context, top, "Sub", sub, 0);
        }
        zelFreeContext(&context);
    }
}
BENCHMARK(WideTree)->Unit(benchmark::kMillisecond);

// Keeps the real time of each run, in milliseconds, for the rows.
class RowCollector : public benchmark::ConsoleReporter {
   public:
    std::map<std::string, double> milliseconds;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.iterations > 0)
                milliseconds[run.benchmark_name()] =
                    run.real_accumulated_time * 1e3 / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv) {
    setenv("ZEL_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    RowCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    auto &ms = collector.milliseconds;
    // Linear building: 10,000 links in well under a tenth of a second.
    if (ms.count("Chain/BottomUp/10000"))
        zelbench::row("menus: a 10,000-deep chain linked from the bottom up",
                      ms["Chain/BottomUp/10000"], "ms", "", 0, "<100");
    if (ms.count("Chain/TopDown/10000"))
        zelbench::row("menus: a 10,000-deep chain linked from the top down",
                      ms["Chain/TopDown/10000"], "ms", "", 0, "<100");
    return 0;
}
