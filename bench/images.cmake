# Benchmarks of the image functions and of the images program's frame.
add_executable(image_load_bench image_load_bench.cpp)
target_link_libraries(image_load_bench PRIVATE ZelDLL PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
target_compile_definitions(image_load_bench PRIVATE ZEL_MAKE_TEXTURES="$<TARGET_FILE:make_textures>")
add_dependencies(image_load_bench make_textures)
