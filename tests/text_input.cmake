# Typed text, dropped files, the clipboard, the library's clock and idle
# work: headless through scripts and in process, and at a real window under
# Xvfb (xdotool types, bind_keysym puts a character on a key of its own; a
# second probe reads the clipboard).
add_executable(text_probe programs/text_probe.cpp)
target_link_libraries(text_probe PRIVATE ZelDLL OpenGL::GL)
add_executable(clock_probe programs/clock_probe.cpp)
target_link_libraries(clock_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(text_input_test SOURCES text_input_test.cpp LIBS ZelDLL OpenGL::GL
  PROGRAMS text_probe clock_probe)
add_executable(bind_keysym programs/bind_keysym.cpp)
target_link_libraries(bind_keysym PRIVATE PkgConfig::X11)
set_target_properties(bind_keysym PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bind_keysym)
zel_add_test(text_input_xserver_test SOURCES text_input_xserver_test.cpp
  PROGRAMS text_probe bind_keysym)
