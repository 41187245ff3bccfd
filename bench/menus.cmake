# Building menu trees: the loop check of deep chains.
find_package(benchmark REQUIRED)
zel_add_bench(menu_bench SOURCES menu_bench.cpp LIBS ZelDLL benchmark::benchmark)
