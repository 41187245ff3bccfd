# Benchmarks of the bufferedfont and multiwindow ways of drawing (headless).
find_package(benchmark REQUIRED)
add_executable(programs2_bench programs2_bench.cpp)
target_link_libraries(programs2_bench PRIVATE ZelDLL benchmark::benchmark)
