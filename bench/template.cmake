# The template's start-up, idle and input-dispatch benchmarks, and the peer
# programs the start-up is measured against.
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)

add_executable(bench_glut_peer glut_peer.c)
target_link_libraries(bench_glut_peer PRIVATE PkgConfig::GLUT OpenGL::GL PkgConfig::GLU)

add_executable(bench_sdl_peer sdl_peer.c)
target_link_libraries(bench_sdl_peer PRIVATE PkgConfig::SDL2 OpenGL::GL PkgConfig::GLU)
set_target_properties(bench_glut_peer bench_sdl_peer PROPERTIES ZEL_BENCH_HELPER ON)

zel_add_bench(startup_bench SOURCES startup_bench.cpp
  PROGRAMS template bench_glut_peer bench_sdl_peer)

zel_add_bench(idle_bench SOURCES idle_bench.cpp PROGRAMS template bench_glut_peer)

# A program that counts pointer moves, and the benchmark that floods it.
add_executable(bench_flood_program flood_program.cpp)
target_link_libraries(bench_flood_program PRIVATE ZelDLL OpenGL::GL)
set_target_properties(bench_flood_program PROPERTIES ZEL_BENCH_HELPER ON)
zel_add_bench(flood_bench SOURCES flood_bench.cpp PROGRAMS bench_flood_program)

# A 60 Hz timer that draws nothing, in the library and in its peers.
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
add_executable(bench_timer_zel timer_zel.cpp)
target_link_libraries(bench_timer_zel PRIVATE ZelDLL OpenGL::GL)
add_executable(bench_timer_glut timer_glut.c)
target_link_libraries(bench_timer_glut PRIVATE PkgConfig::GLUT OpenGL::GL)
add_executable(bench_timer_glfw timer_glfw.c)
target_link_libraries(bench_timer_glfw PRIVATE PkgConfig::GLFW OpenGL::GL)
set_target_properties(bench_timer_zel bench_timer_glut bench_timer_glfw PROPERTIES ZEL_BENCH_HELPER ON)
zel_add_bench(timer_bench SOURCES timer_bench.cpp
  PROGRAMS bench_timer_zel bench_timer_glut bench_timer_glfw)
