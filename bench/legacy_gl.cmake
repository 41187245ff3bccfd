# The web build's OpenGL 1.1 layer against Mesa's desktop GL, natively on
# llvmpipe; built with the layer's tests (tests/legacy_gl), which make the
# scenes both ways.
if(TARGET zel_legacy_gl_scenes)
  zel_add_bench(legacy_gl_bench SOURCES legacy_gl_bench.cpp LIBS zel_legacy_gl_scenes)
endif()
