# Six windows redrawn once each against one window redrawn six times (headless).
zel_add_bench(windows_bench SOURCES windows_bench.cpp LIBS ZelDLL OpenGL::GL)
