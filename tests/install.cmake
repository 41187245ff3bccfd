# A program of a user's own, built against the installed library. Not in
# sanitizer builds: a program without the sanitizer runtime cannot load them.
if(NOT ZEL_SANITIZE)
  add_test(NAME install_and_build_against_it
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(install_and_build_against_it PROPERTIES TIMEOUT 300)
endif()
