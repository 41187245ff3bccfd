# Benchmarks of the bufferedfont and multiwindow ways of drawing (headless).
find_package(benchmark REQUIRED)
zel_add_bench(programs2_bench SOURCES programs2_bench.cpp LIBS ZelDLL benchmark::benchmark)
