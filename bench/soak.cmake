# Memory over long runs of images (frames) and keymouse (input events).
zel_add_bench(soak_bench SOURCES soak_bench.cpp PROGRAMS images keymouse make_textures)
target_compile_definitions(soak_bench PRIVATE ZEL_MAKE_TEXTURES="$<TARGET_FILE:make_textures>")
