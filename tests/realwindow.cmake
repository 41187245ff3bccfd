# The template in a real X11 window on a private Xvfb with openbox.
zel_add_test(realwindow_test SOURCES realwindow_test.cpp PROGRAMS template)
