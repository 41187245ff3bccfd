// What the web backend asks of the OpenGL 1.1 layer on WebGL (legacy_gl/),
// when the layer is linked. The layer defines these four functions; they
// are weak here, so that a build without the layer links, and then each
// window has WebGL alone and glFunction answers with WebGL's functions.
//
// - zel_legacy_gl_create: a new layer state for the WebGL context `context`,
//   which is current during the call (one state per window: each desktop
//   window has an OpenGL context of its own); null when it cannot be made.
// - zel_legacy_gl_destroy: the state goes, before its context does.
// - zel_legacy_gl_make_current: the state of the context just made current
//   is the one the layer's entry points use from now on.
// - zel_legacy_gl_function: the layer's entry point named `name`
//   ("glBegin"), null for a name it has not (then WebGL's own is looked up).
#pragma once

#include <emscripten/html5_webgl.h>

extern "C" {
void *zel_legacy_gl_create(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) __attribute__((weak));
void zel_legacy_gl_destroy(void *state) __attribute__((weak));
void zel_legacy_gl_make_current(void *state) __attribute__((weak));
void *zel_legacy_gl_function(const char *name) __attribute__((weak));
}
