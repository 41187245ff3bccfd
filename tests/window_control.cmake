# Window control, focus and pointer entry, and monitors: the window-control
# probe played headless by scripts, and on a private Xvfb with openbox.
add_executable(window_control_probe programs/window_control_probe.cpp)
target_link_libraries(window_control_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(window_control_test SOURCES window_control_test.cpp PROGRAMS window_control_probe)
zel_add_test(window_control_xserver_test SOURCES window_control_xserver_test.cpp
  PROGRAMS window_control_probe)
