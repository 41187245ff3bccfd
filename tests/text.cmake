# TrueType text, in process: fonts, pixels, buffered blocks, OpenGL state.
zel_add_test(text_test SOURCES text_test.cpp LIBS ZelDLL OpenGL::GL)
# The keymouse program end to end.
zel_add_test(keymouse_test SOURCES keymouse_test.cpp PROGRAMS keymouse)
# keymouse in a real window on a private X server.
zel_add_test(keymouse_xserver_test SOURCES keymouse_xserver_test.cpp PROGRAMS keymouse)
