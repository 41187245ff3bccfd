// A surfaceless EGL context on llvmpipe with a frame buffer object of
// kWidth x kHeight bound: an OpenGL ES 3.0 one for the layer, a desktop
// compatibility one for the reference.
#pragma once

#include <EGL/egl.h>

#include <vector>

#include "scenes.h"

namespace legacy_gl_test {

struct Surface {
    EGLContext context = EGL_NO_CONTEXT;
    unsigned framebuffer = 0, colour = 0, depthStencil = 0;
};

EGLDisplay display();
// Made current; false when EGL or the driver offers no such context.
bool makeSurface(bool es, Surface &surface);
void releaseSurface(Surface &surface);
// The frame's RGBA pixels, bottom row first, read with tight rows.
std::vector<unsigned char> framePixels();

}  // namespace legacy_gl_test
