# Each program's scripted session under Valgrind (normal builds only: the
# sanitizer runtime and Valgrind do not mix).
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT ZEL_SANITIZE)
  function(zel_memcheck_test program script)
    add_test(NAME memcheck_${program}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/memcheck.sh $<TARGET_FILE:${program}>
              ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
    set_tests_properties(memcheck_${program} PROPERTIES TIMEOUT 900)
  endfunction()
  zel_memcheck_test(template sessions/template.zel)
  zel_memcheck_test(images sessions/images.zel ${PROJECT_BINARY_DIR}/sample)
  zel_memcheck_test(keymouse sessions/keymouse.zel)
  zel_memcheck_test(bufferedfont sessions/bufferedfont.zel)
  zel_memcheck_test(multiwindow sessions/multiwindow.zel)
endif()
