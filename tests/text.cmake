# TrueType text, in process: fonts, pixels, buffered blocks, OpenGL state.
zel_add_test(text_test SOURCES text_test.cpp LIBS ZelDLL OpenGL::GL)
