# Text drawing against SDL2_ttf's hand-written path and the glDrawPixels
# floor, and a keymouse frame with and without its text.
find_package(benchmark REQUIRED)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
add_executable(text_bench text_bench.cpp)
target_link_libraries(text_bench PRIVATE ZelDLL OpenGL::GL PkgConfig::SDL2_TTF benchmark::benchmark)
