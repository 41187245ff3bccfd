# Benchmarks of the image functions and of the images program's frame.
add_executable(image_load_bench image_load_bench.cpp)
target_link_libraries(image_load_bench PRIVATE ZelDLL PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
target_compile_definitions(image_load_bench PRIVATE ZEL_MAKE_TEXTURES="$<TARGET_FILE:make_textures>")
add_dependencies(image_load_bench make_textures)

# Frame cost of scene 1: the Zel program against the same cube in a
# freeglut program and in a bare SDL2 loop. run_images_bench.sh runs them
# (and the memory check of the images program) and prints the figures.
find_package(GLUT)
add_executable(cube_zel cube_zel.cpp)
target_link_libraries(cube_zel PRIVATE ZelDLL OpenGL::GL PkgConfig::GLU)
add_executable(cube_sdl cube_sdl.cpp)
target_link_libraries(cube_sdl PRIVATE PkgConfig::SDL2 OpenGL::GL PkgConfig::GLU)
if(GLUT_FOUND)
  add_executable(cube_glut cube_glut.cpp)
  target_link_libraries(cube_glut PRIVATE GLUT::GLUT OpenGL::GL PkgConfig::GLU)
endif()
