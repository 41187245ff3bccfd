# The web build (scripts/build-web.sh: emcmake cmake): the library as a
# static library for WebAssembly with the browser backend
# (zel/src/platform/web/), FreeType, libpng and zlib from third_party/
# built with Emscripten, and the pages: the browser test probe always, the
# five programs and the examples as zel-NAME.html once the OpenGL 1.1 layer
# (zel/src/legacy_gl/) is in the tree. Included from the top CMakeLists.txt
# in place of the desktop builds.

if(ZEL_SANITIZE OR ZEL_BUILD_FUZZERS)
  message(FATAL_ERROR "ZEL_SANITIZE and ZEL_BUILD_FUZZERS are for the Linux build")
endif()

# zlib: our own target over the pruned copy (its upstream CMake builds a
# shared library and examples the web has no use for), found by FreeType's
# and libpng's find_package(ZLIB) as the system's would be.
file(GLOB zel_zlib_sources ${PROJECT_SOURCE_DIR}/third_party/zlib/*.c)
add_library(zel_zlib STATIC ${zel_zlib_sources})
target_include_directories(zel_zlib PUBLIC ${PROJECT_SOURCE_DIR}/third_party/zlib)
add_library(ZLIB::ZLIB ALIAS zel_zlib)
set(ZLIB_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/third_party/zlib CACHE PATH "The vendored zlib" FORCE)
set(ZLIB_LIBRARY zel_zlib CACHE STRING "The vendored zlib's target" FORCE)

# FreeType and libpng with the options of the Windows build
# (third_party/CMakeLists.txt). FreeType is built without its Unix file
# access (builds/unix is pruned): the generic ANSI one reads the page's
# file system.
function(zel_add_web_dependencies)
  set(SKIP_INSTALL_ALL ON)
  set(FT_REQUIRE_ZLIB ON CACHE BOOL "")
  set(FT_DISABLE_BZIP2 ON CACHE BOOL "")
  set(FT_DISABLE_PNG ON CACHE BOOL "")
  set(FT_DISABLE_HARFBUZZ ON CACHE BOOL "")
  set(FT_DISABLE_BROTLI ON CACHE BOOL "")
  set(UNIX OFF)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/freetype ${PROJECT_BINARY_DIR}/third_party/freetype
    EXCLUDE_FROM_ALL)
  set(UNIX ON)
  set(PNG_SHARED OFF CACHE BOOL "")
  set(PNG_STATIC ON CACHE BOOL "")
  set(PNG_TESTS OFF CACHE BOOL "")
  set(PNG_TOOLS OFF CACHE BOOL "")
  set(PNG_FRAMEWORK OFF CACHE BOOL "")
  set(PNG_HARDWARE_OPTIMIZATIONS OFF CACHE BOOL "")
  add_subdirectory(${PROJECT_SOURCE_DIR}/third_party/libpng ${PROJECT_BINARY_DIR}/third_party/libpng
    EXCLUDE_FROM_ALL)
  target_include_directories(png_static INTERFACE
    ${PROJECT_SOURCE_DIR}/third_party/libpng ${PROJECT_BINARY_DIR}/third_party/libpng)
endfunction()
zel_add_web_dependencies()

add_compile_options(-Wall -Wextra)

# Every exported call catches C++ exceptions at the C boundary (memory
# exhausted becomes a failure result). Emscripten's default only throws, and
# a throw stops the page: catching is compiled into the library's code, so
# that destructors run on the way to the boundary, and linked into every
# page, with the C++ runtime whose operator new throws. It is Emscripten's
# JavaScript-based catching: this Emscripten's Asyncify pass cannot take
# WebAssembly's own exceptions (-fwasm-exceptions).
set(ZEL_WEB_EXCEPTIONS -sDISABLE_EXCEPTION_CATCHING=0)

# The library: every source of zel/src but the desktop backends, the
# Windows and fontconfig parts, and the OpenGL 1.1 layer (its own target).
file(GLOB_RECURSE zel_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/zel/src/*.cpp)
list(FILTER zel_sources EXCLUDE REGEX
  "/src/(platform/(sdl|offscreen|x11|wayland|win32)/|platform/platform\\.cpp|platform/system\\.cpp|os/windows/|os/posix/font_lookup\\.cpp|legacy_gl/)")
add_library(ZelDLL STATIC ${zel_sources})
add_library(Zel::ZelDLL ALIAS ZelDLL)
target_include_directories(ZelDLL PUBLIC ${PROJECT_SOURCE_DIR}/zel/include PRIVATE ${PROJECT_SOURCE_DIR}/zel/src)
target_compile_definitions(ZelDLL PRIVATE ZEL_BUILDING_LIBRARY ZEL_IMAGE_WITHOUT_SDL)
target_compile_options(ZelDLL PRIVATE ${ZEL_WEB_EXCEPTIONS})
target_link_libraries(ZelDLL PRIVATE freetype png_static zel_zlib)

# The OpenGL 1.1 layer on WebGL, when it is in the tree: the library and
# every page link it, and the programs' pages are built.
set(ZEL_WEB_LEGACY_GL OFF)
if(EXISTS ${PROJECT_SOURCE_DIR}/zel/src/legacy_gl/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/zel/src/legacy_gl ${PROJECT_BINARY_DIR}/legacy_gl)
  target_link_libraries(ZelDLL PUBLIC zel_legacy_gl)
  target_compile_options(zel_legacy_gl PRIVATE ${ZEL_WEB_EXCEPTIONS})
  target_compile_definitions(ZelDLL PRIVATE ZEL_WEB_LEGACY_GL)
  set(ZEL_WEB_LEGACY_GL ON)
endif()

# What every page links with: Asyncify, so that zelMainLoop sleeps in the
# browser and returns when the last window closes; WebGL 2 or 1; the
# page (zel/src/platform/web/page.html); a runtime that ends with main, so
# that standard output is flushed and the page hears the exit status; the
# exceptions' catching (above).
set(ZEL_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 ${ZEL_WEB_EXCEPTIONS}
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -sEXPORTED_RUNTIME_METHODS=ENV,FS,addRunDependency,removeRunDependency
  # Emscripten 3.1.6 calls its HTML minifier with a malformed command.
  -sMINIFY_HTML=0
  --shell-file ${PROJECT_SOURCE_DIR}/zel/src/platform/web/page.html
  --post-js ${PROJECT_SOURCE_DIR}/zel/src/platform/web/exit_status.js)
# Until the layer is there, a page links only when it leaves alone what
# calls OpenGL 1.1 in the library (text, images, captures): the probe does.

# The fonts the programs name, under Debian's names in the page's /fonts.
set(ZEL_WEB_FONT_DIR /usr/share/fonts/truetype/liberation CACHE PATH "The Liberation fonts the pages carry")
set(ZEL_WEB_FONT_OPTIONS)
foreach(family Sans Serif Mono)
  foreach(style Regular Bold Italic BoldItalic)
    set(font ${ZEL_WEB_FONT_DIR}/Liberation${family}-${style}.ttf)
    if(EXISTS ${font})
      list(APPEND ZEL_WEB_FONT_OPTIONS "--preload-file=${font}@/fonts/Liberation${family}-${style}.ttf")
    endif()
  endforeach()
endforeach()

# zel_add_web_page(NAME SOURCES... [DATA]): NAME.html with its .js and
# .wasm (and, with DATA, the fonts and the sample textures in its .data).
function(zel_add_web_page name)
  cmake_parse_arguments(PAGE "DATA" "" "" ${ARGN})
  add_executable(${name} ${PAGE_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ZelDLL)
  target_link_options(${name} PRIVATE ${ZEL_WEB_LINK_OPTIONS})
  # The page and the runtime's end are linked in: a change to either makes
  # the page again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/zel/src/platform/web/page.html
    ${PROJECT_SOURCE_DIR}/zel/src/platform/web/exit_status.js)
  if(PAGE_DATA)
    target_link_options(${name} PRIVATE ${ZEL_WEB_FONT_OPTIONS}
      "--preload-file=${PROJECT_BINARY_DIR}/sample/textures@/textures")
    add_dependencies(${name} sample_data)
  endif()
endfunction()

# What a user's program builds with, in one response file for emcc
# (README, The web): emcc my.c @build-web/zel.rsp -o my.html.
set(zel_rsp_libraries $<TARGET_FILE:ZelDLL>)
if(ZEL_WEB_LEGACY_GL)
  list(APPEND zel_rsp_libraries $<TARGET_FILE:zel_legacy_gl>)
endif()
list(APPEND zel_rsp_libraries $<TARGET_FILE:freetype> $<TARGET_FILE:png_static> $<TARGET_FILE:zel_zlib>)
string(REPLACE ";" "\n" zel_rsp_options "${ZEL_WEB_LINK_OPTIONS}")
string(REPLACE ";" "\n" zel_rsp_libraries "${zel_rsp_libraries}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/zel.rsp
  CONTENT "-I${PROJECT_SOURCE_DIR}/zel/include\n${zel_rsp_libraries}\n${zel_rsp_options}\n")

# The sample textures, made by make_textures built for the build machine
# (tools/ does that for every cross build).
add_subdirectory(tools)

enable_testing()
add_subdirectory(tests/web)

set(zel_web_pages)
if(ZEL_WEB_LEGACY_GL)
  foreach(program template images keymouse bufferedfont multiwindow)
    zel_add_web_page(zel-${program} ${PROJECT_SOURCE_DIR}/${program}/${program}.cpp DATA)
    list(APPEND zel_web_pages zel-${program})
  endforeach()
  foreach(example colour_squares gamepad_tester text_input file_drop)
    zel_add_web_page(zel-${example} ${PROJECT_SOURCE_DIR}/examples/${example}.cpp DATA)
    list(APPEND zel_web_pages zel-${example})
  endforeach()
  # The frame benchmark against Emscripten's GLUT and GLFW (scripts/bench.sh).
  add_subdirectory(bench/web)
endif()

# build-web/index.html lists the pages.
set(zel_index "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Zel in the browser</title></head>\n<body>\n<h1>Zel in the browser</h1>\n<ul>\n")
foreach(page IN LISTS zel_web_pages)
  string(APPEND zel_index "<li><a href=\"${page}.html\">${page}</a></li>\n")
endforeach()
if(NOT zel_web_pages)
  string(APPEND zel_index "<li>The programs' pages come with the OpenGL 1.1 layer (zel/src/legacy_gl/).</li>\n")
endif()
string(APPEND zel_index "<li><a href=\"probe.html\">probe</a>: the browser tests' probe</li>\n</ul>\n</body>\n</html>\n")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/index.html CONTENT "${zel_index}")
