# OpenGL context and frame-buffer window properties, in process: headless
# and on a private X server.
zel_add_test(gl_context_test SOURCES gl_context_test.cpp LIBS ZelDLL OpenGL::GL)
