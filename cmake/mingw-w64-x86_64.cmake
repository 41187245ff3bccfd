# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, which C++11 threads need): Zel itself, or a program against
# an unpacked Zel ZIP at PREFIX, which holds this file in share/zel/cmake:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=PREFIX/share/zel/cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=PREFIX
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEL_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the MinGW tree and from the
# prefixes a user names with CMAKE_PREFIX_PATH (-D or the environment) or
# CMAKE_FIND_ROOT_PATH; never from the host's /usr, whose Linux packages
# would not link. Each prefix becomes a find root of its own: CMake
# searches a path inside a root as it is, so the prefix is searched, while
# the system prefixes stay re-rooted in these trees. Programs (awk, the
# host's tools) come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZEL_MINGW_TRIPLE})
set(zel_user_prefixes ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" zel_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND zel_user_prefixes ${zel_env_prefixes})
endif()
# A relative prefix is taken from the source directory, as find_package
# takes it.
foreach(prefix IN LISTS zel_user_prefixes)
  get_filename_component(prefix "${prefix}" ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, winpthread) goes into each DLL
# and program, so that none needs MinGW's DLLs beside it. -static makes the
# linker take libwinpthread.a and libz.a over their import libraries; the
# system's DLLs (kernel32, opengl32, ...) have import libraries only, so
# they stay dynamic.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)
