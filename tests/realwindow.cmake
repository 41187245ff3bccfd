# The template in a real X11 window on a private Xvfb with openbox.
zel_add_test(realwindow_test SOURCES realwindow_test.cpp PROGRAMS template)

# Pointer and keys from the X server at the input probe's two windows.
add_executable(input_probe programs/input_probe.cpp)
target_link_libraries(input_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(realinput_test SOURCES realinput_test.cpp PROGRAMS input_probe)
