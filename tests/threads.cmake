# Contexts belong to one thread: every exported call from another thread is
# refused, headless and on a private Xvfb.
find_package(Threads REQUIRED)
add_executable(thread_probe programs/thread_probe.cpp)
target_link_libraries(thread_probe PRIVATE ZelDLL OpenGL::GL Threads::Threads)
set_target_properties(thread_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/thread_probe)
zel_add_test(threads_test SOURCES threads_test.cpp PROGRAMS thread_probe)
