// OpenGL ES 3.0 as the layer calls it, and the OpenGL 1.1 enums ES lacks.
#pragma once

#ifdef __EMSCRIPTEN__
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>
// Emscripten's aliases of its WebGL functions: the GL names are the layer's.
#define ES(name) emscripten_##name
#else
#include <GLES3/gl3.h>
// Natively the plain name is the ES function itself, since the layer's own entry points carry a
// prefix there. In a browser the layer owns the plain names, so its glLineWidth, calling
// glLineWidth to reach ES, would call itself without end. Calls meant for ES therefore go through
// ES(), as in ES(glLineWidth)(width), which means emscripten_glLineWidth in a browser and
// glLineWidth natively.
#define ES(name) name
#endif

// Gives the layer one set of GL declarations for both builds: the ES functions through ES(), the
// double types that ES has no use for, and the older enums as typed constants. The enums are kept
// in one list of name and value pairs, which a small macro turns into constants inside a namespace
// of their own; a using directive then opens that namespace to whatever includes the header. Code
// both inside the layer's namespace and at global scope, where the extern "C" entry points stand,
// can so write GL_QUADS beside ES's own GL_TRIANGLES.
typedef double GLdouble;
// To the compiler this is a plain double and nothing more: the type clamps no value. A function
// that takes one has to apply the range from 0 to 1 itself where it needs it.
typedef double GLclampd;

// OpenGL 1.1's values, for what ES has not kept.
#define ZEL_GL1_ENUMS(X)                        \
    X(GL_QUADS, 0x0007)                         \
    X(GL_QUAD_STRIP, 0x0008)                    \
    X(GL_POLYGON, 0x0009)                       \
    X(GL_STACK_OVERFLOW, 0x0503)                \
    X(GL_STACK_UNDERFLOW, 0x0504)               \
    X(GL_CURRENT_COLOR, 0x0B00)                 \
    X(GL_CURRENT_NORMAL, 0x0B02)                \
    X(GL_CURRENT_TEXTURE_COORDS, 0x0B03)        \
    X(GL_CURRENT_RASTER_COLOR, 0x0B04)          \
    X(GL_CURRENT_RASTER_TEXTURE_COORDS, 0x0B06) \
    X(GL_CURRENT_RASTER_POSITION, 0x0B07)       \
    X(GL_CURRENT_RASTER_POSITION_VALID, 0x0B08) \
    X(GL_CURRENT_RASTER_DISTANCE, 0x0B09)       \
    X(GL_POINT_SMOOTH, 0x0B10)                  \
    X(GL_POINT_SIZE, 0x0B11)                    \
    X(GL_LINE_SMOOTH, 0x0B20)                   \
    X(GL_LINE_STIPPLE, 0x0B24)                  \
    X(GL_POLYGON_SMOOTH, 0x0B41)                \
    X(GL_POLYGON_STIPPLE, 0x0B42)               \
    X(GL_LIGHTING, 0x0B50)                      \
    X(GL_SHADE_MODEL, 0x0B54)                   \
    X(GL_COLOR_MATERIAL, 0x0B57)                \
    X(GL_FOG, 0x0B60)                           \
    X(GL_MATRIX_MODE, 0x0BA0)                   \
    X(GL_NORMALIZE, 0x0BA1)                     \
    X(GL_MODELVIEW_STACK_DEPTH, 0x0BA3)         \
    X(GL_PROJECTION_STACK_DEPTH, 0x0BA4)        \
    X(GL_TEXTURE_STACK_DEPTH, 0x0BA5)           \
    X(GL_MODELVIEW_MATRIX, 0x0BA6)              \
    X(GL_PROJECTION_MATRIX, 0x0BA7)             \
    X(GL_TEXTURE_MATRIX, 0x0BA8)                \
    X(GL_ATTRIB_STACK_DEPTH, 0x0BB0)            \
    X(GL_CLIENT_ATTRIB_STACK_DEPTH, 0x0BB1)     \
    X(GL_ALPHA_TEST, 0x0BC0)                    \
    X(GL_ALPHA_TEST_FUNC, 0x0BC1)               \
    X(GL_ALPHA_TEST_REF, 0x0BC2)                \
    X(GL_BLEND_DST, 0x0BE0)                     \
    X(GL_BLEND_SRC, 0x0BE1)                     \
    X(GL_COLOR_LOGIC_OP, 0x0BF2)                \
    X(GL_DRAW_BUFFER, 0x0C01)                   \
    X(GL_DOUBLEBUFFER, 0x0C32)                  \
    X(GL_PERSPECTIVE_CORRECTION_HINT, 0x0C50)   \
    X(GL_POINT_SMOOTH_HINT, 0x0C51)             \
    X(GL_LINE_SMOOTH_HINT, 0x0C52)              \
    X(GL_POLYGON_SMOOTH_HINT, 0x0C53)           \
    X(GL_FOG_HINT, 0x0C54)                      \
    X(GL_TEXTURE_GEN_S, 0x0C60)                 \
    X(GL_TEXTURE_GEN_T, 0x0C61)                 \
    X(GL_UNPACK_SWAP_BYTES, 0x0CF0)             \
    X(GL_UNPACK_LSB_FIRST, 0x0CF1)              \
    X(GL_PACK_SWAP_BYTES, 0x0D00)               \
    X(GL_PACK_LSB_FIRST, 0x0D01)                \
    X(GL_MAP_COLOR, 0x0D10)                     \
    X(GL_MAP_STENCIL, 0x0D11)                   \
    X(GL_INDEX_SHIFT, 0x0D12)                   \
    X(GL_INDEX_OFFSET, 0x0D13)                  \
    X(GL_RED_SCALE, 0x0D14)                     \
    X(GL_RED_BIAS, 0x0D15)                      \
    X(GL_ZOOM_X, 0x0D16)                        \
    X(GL_ZOOM_Y, 0x0D17)                        \
    X(GL_GREEN_SCALE, 0x0D18)                   \
    X(GL_GREEN_BIAS, 0x0D19)                    \
    X(GL_BLUE_SCALE, 0x0D1A)                    \
    X(GL_BLUE_BIAS, 0x0D1B)                     \
    X(GL_ALPHA_SCALE, 0x0D1C)                   \
    X(GL_ALPHA_BIAS, 0x0D1D)                    \
    X(GL_DEPTH_SCALE, 0x0D1E)                   \
    X(GL_DEPTH_BIAS, 0x0D1F)                    \
    X(GL_MAX_ATTRIB_STACK_DEPTH, 0x0D35)        \
    X(GL_MAX_MODELVIEW_STACK_DEPTH, 0x0D36)     \
    X(GL_MAX_PROJECTION_STACK_DEPTH, 0x0D38)    \
    X(GL_MAX_TEXTURE_STACK_DEPTH, 0x0D39)       \
    X(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH, 0x0D3B) \
    X(GL_TEXTURE_1D, 0x0DE0)                    \
    X(GL_TEXTURE_ENV_MODE, 0x2200)              \
    X(GL_TEXTURE_ENV_COLOR, 0x2201)             \
    X(GL_TEXTURE_ENV, 0x2300)                   \
    X(GL_MODULATE, 0x2100)                      \
    X(GL_DECAL, 0x2101)                         \
    X(GL_CLAMP, 0x2900)                         \
    X(GL_TEXTURE_BORDER_COLOR, 0x1004)          \
    X(GL_TEXTURE_PRIORITY, 0x8066)              \
    X(GL_MODELVIEW, 0x1700)                     \
    X(GL_PROJECTION, 0x1701)                    \
    X(GL_COLOR_INDEX, 0x1900)                   \
    X(GL_STENCIL_INDEX, 0x1901)                 \
    X(GL_BITMAP, 0x1A00)                        \
    X(GL_FLAT, 0x1D00)                          \
    X(GL_SMOOTH, 0x1D01)                        \
    X(GL_LEFT, 0x0406)                          \
    X(GL_RIGHT, 0x0407)                         \
    X(GL_FRONT_LEFT, 0x0400)                    \
    X(GL_FRONT_RIGHT, 0x0401)                   \
    X(GL_BACK_LEFT, 0x0402)                     \
    X(GL_BACK_RIGHT, 0x0403)                    \
    X(GL_BGR, 0x80E0)                           \
    X(GL_BGRA, 0x80E1)                          \
    X(GL_ALPHA4, 0x803B)                        \
    X(GL_ALPHA8, 0x803C)                        \
    X(GL_LUMINANCE4, 0x803F)                    \
    X(GL_LUMINANCE8, 0x8040)                    \
    X(GL_LUMINANCE4_ALPHA4, 0x8043)             \
    X(GL_LUMINANCE8_ALPHA8, 0x8045)             \
    X(GL_INTENSITY, 0x8049)                     \
    X(GL_R3_G3_B2, 0x2A10)                      \
    X(GL_RGB4, 0x804F)                          \
    X(GL_RGB5, 0x8050)                          \
    X(GL_RGBA2, 0x8055)                         \
    X(GL_CURRENT_BIT, 0x00000001)               \
    X(GL_POINT_BIT, 0x00000002)                 \
    X(GL_LINE_BIT, 0x00000004)                  \
    X(GL_POLYGON_BIT, 0x00000008)               \
    X(GL_PIXEL_MODE_BIT, 0x00000020)            \
    X(GL_LIGHTING_BIT, 0x00000040)              \
    X(GL_FOG_BIT, 0x00000080)                   \
    X(GL_ACCUM_BUFFER_BIT, 0x00000200)          \
    X(GL_VIEWPORT_BIT, 0x00000800)              \
    X(GL_TRANSFORM_BIT, 0x00001000)             \
    X(GL_ENABLE_BIT, 0x00002000)                \
    X(GL_HINT_BIT, 0x00008000)                  \
    X(GL_TEXTURE_BIT, 0x00040000)               \
    X(GL_SCISSOR_BIT, 0x00080000)               \
    X(GL_CLIENT_PIXEL_STORE_BIT, 0x00000001)    \
    X(GL_CONTEXT_PROFILE_MASK, 0x9126)

// Makes one constant from one pair of the list: X(GL_QUADS, 0x0007) becomes constexpr GLenum
// GL_QUADS = 0x0007. Being constexpr, the constants can serve as case labels, and at namespace
// scope they have internal linkage, so several source files may include this header without
// clashing at link time. They are not macros, so an #ifdef on one of these names is false even
// though the name can be used.
#define ZEL_GL1_ENUM(name, value) constexpr GLenum name = value;
namespace zel::legacy_gl::gl1 {
// No semicolon follows, because each expanded pair brings its own. A name may stand in the list
// only while the ES headers do not define it as a macro: the preprocessor would put the number in
// place of the name, and the declaration would read constexpr GLenum 0x0007 = 0x0007, which does
// not compile. Two names may share a value, as GL_CURRENT_BIT and GL_CLIENT_PIXEL_STORE_BIT do
// with 1, since they belong to different masks; they cannot both be labels of one switch.
ZEL_GL1_ENUMS(ZEL_GL1_ENUM)
}
#undef ZEL_GL1_ENUM
using namespace zel::legacy_gl::gl1;
