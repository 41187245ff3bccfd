# The sanitizer build's own set-up: the leak check at exit of a process
# whose dynamically loaded code has thread-local storage.
if(ZEL_SANITIZE)
  add_library(dtls_module MODULE programs/dtls_module.cpp)
  set_target_properties(dtls_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/dtls_probe)
  add_executable(dtls_probe programs/dtls_probe.cpp)
  target_link_libraries(dtls_probe PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(dtls_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/dtls_probe)
  zel_add_test(sanitizer_test SOURCES sanitizer_test.cpp PROGRAMS dtls_probe dtls_module)
endif()
