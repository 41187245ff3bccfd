# Real X11 windows on a private Xvfb with openbox: the template, and
# windows that another X client destroys (destroy_window is that client),
# and the core-profile example.
add_executable(destroy_window programs/destroy_window.cpp)
target_link_libraries(destroy_window PRIVATE PkgConfig::X11)
set_target_properties(destroy_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/destroy_window)
zel_add_test(realwindow_test SOURCES realwindow_test.cpp PROGRAMS template probe destroy_window
  core_triangle)

# Pointer and keys from the X server at the input probe's two windows.
add_executable(input_probe programs/input_probe.cpp)
target_link_libraries(input_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(realinput_test SOURCES realinput_test.cpp PROGRAMS input_probe)
