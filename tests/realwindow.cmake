# Real X11 windows on a private Xvfb with openbox: the template, and
# windows that another X client destroys (destroy_window is that client) or
# puts in frames and takes out again (reframe_window),
# and the core-profile example.
add_executable(destroy_window programs/destroy_window.cpp)
target_link_libraries(destroy_window PRIVATE PkgConfig::X11)
set_target_properties(destroy_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/destroy_window)
add_executable(reframe_window programs/reframe_window.cpp)
target_link_libraries(reframe_window PRIVATE PkgConfig::X11)
set_target_properties(reframe_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/reframe_window)
zel_add_test(realwindow_test SOURCES realwindow_test.cpp PROGRAMS template probe destroy_window
  reframe_window core_triangle)

# Pointer and keys from the X server at the input probe's two windows.
add_executable(input_probe programs/input_probe.cpp)
target_link_libraries(input_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(realinput_test SOURCES realinput_test.cpp PROGRAMS input_probe)

# The cursor and gamepads: the probe is driven by scripts headless and by
# xdotool on a private X server; cursor_image reads the X server's cursor.
add_executable(pointer_pad_probe programs/pointer_pad_probe.cpp)
target_link_libraries(pointer_pad_probe PRIVATE ZelDLL OpenGL::GL)
set_target_properties(pointer_pad_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/pointer_pad_probe)
zel_add_test(pointer_pad_test SOURCES pointer_pad_test.cpp PROGRAMS pointer_pad_probe)
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
add_executable(cursor_image programs/cursor_image.cpp)
target_link_libraries(cursor_image PRIVATE PkgConfig::XFIXES PkgConfig::X11)
set_target_properties(cursor_image PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/cursor_image)
zel_add_test(cursor_xserver_test SOURCES cursor_xserver_test.cpp PROGRAMS pointer_pad_probe cursor_image)
