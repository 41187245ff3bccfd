# The image functions of the library and the images program.
# ImageMagick writes and reads the files that real tools make; without it
# those tests are skipped.
find_program(ZEL_IMAGEMAGICK_CONVERT convert HINTS /usr/bin)
if(NOT ZEL_IMAGEMAGICK_CONVERT)
  set(ZEL_IMAGEMAGICK_CONVERT "")
endif()

zel_add_test(image_library_test SOURCES image_library_test.cpp LIBS ZelDLL OpenGL::GL)
target_compile_definitions(image_library_test PRIVATE
  ZEL_IMAGEMAGICK_CONVERT="${ZEL_IMAGEMAGICK_CONVERT}")

zel_add_test(images_test SOURCES images_test.cpp PROGRAMS images make_textures)
target_compile_definitions(images_test PRIVATE
  ZEL_IMAGEMAGICK_CONVERT="${ZEL_IMAGEMAGICK_CONVERT}")

# The image decoders on bytes alone, built from their source.
zel_add_test(image_codec_test SOURCES image_codec_test.cpp
  ${PROJECT_SOURCE_DIR}/zel/src/image/image_codec.cpp LIBS PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
target_include_directories(image_codec_test PRIVATE ${PROJECT_SOURCE_DIR}/zel/src
  ${PROJECT_SOURCE_DIR}/zel/include)
target_compile_definitions(image_codec_test PRIVATE ZEL_IMAGEMAGICK_CONVERT="")
