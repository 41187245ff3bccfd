# A Windows program's build as Visual Studio's compiler sees it, with
# clang-cl (give it as CMAKE_C_COMPILER). This machine has no Windows SDK,
# so nothing links: CMake's checks compile only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
