add_executable(probe programs/probe.cpp)
target_link_libraries(probe PRIVATE ZelDLL OpenGL::GL)
set_target_properties(probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/probe)
zel_add_test(core_test SOURCES core_test.cpp PROGRAMS probe template)
