# Memory exhausted inside the library: every public function under a
# failing operator new, and a sweep that fails each allocation of a session.
zel_add_test(allocation_failure_test SOURCES allocation_failure_test.cpp LIBS ZelDLL OpenGL::GL)
# It writes its image fixtures with image_files.h alone, without ImageMagick.
target_compile_definitions(allocation_failure_test PRIVATE ZEL_IMAGEMAGICK_CONVERT="")
