# The end of the Windows build, included by the top-level CMakeLists.txt.

# The package: a ZIP to unpack anywhere, holding bin/ (ZelDLL.dll, the
# programs and zel-frames.exe, none needing a DLL beside the system's),
# include/, lib/ (the import library, the CMake package and zel.pc) and
# share/zel/textures, with its files stripped.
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
