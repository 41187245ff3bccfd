# Benchmarks of the image functions and of the images program's frame.
zel_add_bench(image_load_bench SOURCES image_load_bench.cpp
  LIBS ZelDLL PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PROGRAMS make_textures)
target_compile_definitions(image_load_bench PRIVATE ZEL_MAKE_TEXTURES="$<TARGET_FILE:make_textures>")

# Frame cost of scene 1: the Zel program against the same cube in a
# freeglut program and in a bare SDL2 loop, and the images program's memory
# over 10,000 frames; images_bench runs them all and prints the figures.
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
add_executable(cube_zel cube_zel.cpp)
target_link_libraries(cube_zel PRIVATE ZelDLL OpenGL::GL PkgConfig::GLU)
add_executable(cube_sdl cube_sdl.cpp)
target_link_libraries(cube_sdl PRIVATE PkgConfig::SDL2 OpenGL::GL PkgConfig::GLU)
add_executable(cube_glut cube_glut.cpp)
target_link_libraries(cube_glut PRIVATE PkgConfig::GLUT OpenGL::GL PkgConfig::GLU)
set_target_properties(cube_zel cube_sdl cube_glut PROPERTIES ZEL_BENCH_HELPER ON)
zel_add_bench(images_bench SOURCES images_bench.cpp
  PROGRAMS cube_zel cube_sdl cube_glut images make_textures)

# Large BMP and TGA files: zelLoadImage against SDL2_image's IMG_Load and
# stb_image (Debian's libstb) on the same files.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
zel_add_bench(image_file_bench SOURCES image_file_bench.cpp
  LIBS ZelDLL PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::STB)
# It writes its files with the tests' image writers, without ImageMagick.
target_compile_definitions(image_file_bench PRIVATE ZEL_IMAGEMAGICK_CONVERT="")
