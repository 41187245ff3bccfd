# The strings and sizes a window hands to the window system: titles and
# client sizes cut to the library's bounds, headless and on a private Xvfb.
add_executable(window_strings_probe programs/window_strings_probe.cpp)
target_link_libraries(window_strings_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(window_strings_test SOURCES window_strings_test.cpp PROGRAMS window_strings_probe)
