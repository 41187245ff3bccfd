add_executable(probe programs/probe.cpp)
target_link_libraries(probe PRIVATE ZelDLL OpenGL::GL)
set_target_properties(probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/probe)
zel_add_test(core_test SOURCES core_test.cpp PROGRAMS probe template)
zel_add_test(display_loss_test SOURCES display_loss_test.cpp PROGRAMS template)
zel_add_test(record_test SOURCES record_test.cpp PROGRAMS probe)
# The script language on bytes alone, built from its source: the library
# exports only its C interface.
zel_add_test(script_language_test SOURCES script_language_test.cpp
  ${PROJECT_SOURCE_DIR}/zel/src/harness/script_language.cpp)
target_include_directories(script_language_test PRIVATE ${PROJECT_SOURCE_DIR}/zel/src
  ${PROJECT_SOURCE_DIR}/zel/include)
# The library's calls in process: loops of several contexts, what a
# context releases with it, and the results of calls that do nothing.
zel_add_test(library_calls_test SOURCES library_calls_test.cpp LIBS ZelDLL OpenGL::GL)
# It writes its image fixtures with image_files.h alone, without ImageMagick.
target_compile_definitions(library_calls_test PRIVATE ZEL_IMAGEMAGICK_CONVERT="")
# Error codes in process: zelGetError, the error handler, cut messages and
# failures from another thread.
zel_add_test(errors_test SOURCES errors_test.cpp LIBS ZelDLL Threads::Threads)
# An animation driven by the idle handler, played through a script's waits.
add_executable(idle_probe programs/idle_probe.cpp)
target_link_libraries(idle_probe PRIVATE ZelDLL OpenGL::GL)
set_target_properties(idle_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/idle_probe)
zel_add_test(idle_wait_test SOURCES idle_wait_test.cpp PROGRAMS idle_probe)
