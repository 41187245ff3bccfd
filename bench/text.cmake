# Text drawing against SDL2_ttf's hand-written path and the glDrawPixels
# floor, and a keymouse frame with and without its text.
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
zel_add_bench(text_bench SOURCES text_bench.cpp
  LIBS ZelDLL OpenGL::GL PkgConfig::SDL2_TTF)
# bufferedfont's pre-rendered block against its text drawn every frame.
zel_add_bench(bufferedfont_bench SOURCES bufferedfont_bench.cpp LIBS ZelDLL OpenGL::GL)
# Buffered text and drawn text at 12 to 200 pixels against SDL2_ttf's blended
# rendering and the glDrawPixels floor.
zel_add_bench(text_speed_bench SOURCES text_speed_bench.cpp
  LIBS ZelDLL OpenGL::GL PkgConfig::SDL2_TTF)
