# The end of the Windows build, included by the top-level CMakeLists.txt.

# The examples, installed as the five programs are (zel-NAME.exe in bin/);
# the Windows tests run their frame tests.
foreach(example colour_squares gamepad_tester text_input file_drop core_triangle)
  add_executable(${example} ${PROJECT_SOURCE_DIR}/examples/${example}.cpp)
  target_link_libraries(${example} PRIVATE ZelDLL ${ZEL_GL_LIBRARIES})
  install(PROGRAMS $<TARGET_FILE:${example}> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME zel-${example}${CMAKE_EXECUTABLE_SUFFIX} COMPONENT programs)
  set_property(GLOBAL APPEND PROPERTY ZEL_RENAMED_PROGRAMS zel-${example}${CMAKE_EXECUTABLE_SUFFIX})
endforeach()

# install(PROGRAMS), which gives the programs their zel- names, does not
# strip as install(TARGETS) does: an install that strips (the ZIP's)
# strips them once they are in place.
get_property(zel_renamed_programs GLOBAL PROPERTY ZEL_RENAMED_PROGRAMS)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${zel_renamed_programs})
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${path}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"stripping \${path} failed\")
      endif()
    endforeach()
  endif()" COMPONENT programs)

# The toolchain file, for a user who cross-builds against the unpacked ZIP
# from Linux as this build does.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zel/cmake COMPONENT development)

# The package: a ZIP to unpack anywhere, holding bin/ (ZelDLL.dll, the
# programs, the examples and zel-frames.exe, none needing a DLL beside the
# system's), include/, lib/ (the import libraries for MinGW and MSVC, the
# .def, the CMake package and zel.pc), share/zel/textures and
# share/zel/cmake (the toolchain file), with its files stripped.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_VENDOR "Zel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL windows, events, text, images and menus")
set(CPACK_PACKAGE_FILE_NAME zel-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The tests that run the Windows build under Wine. The Linux tests,
# benchmarks and examples are not built for Windows.
if(ZEL_BUILD_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/windows/CMakeLists.txt)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
