// A reshape handler for the headless drawing benchmarks: one unit is one
// pixel, the origin at the bottom-left corner. Header-only, so that the
// support library itself needs no OpenGL.
#pragma once

#include <GL/gl.h>

#include "zel.h"

namespace zelbench {

inline void onReshapeToPixels(ZelContext, int32_t, int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace zelbench
