// A surfaceless EGL context on llvmpipe with a frame buffer object, for
// the layer's tests and benchmark.
#include "egl_surface.h"

#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdlib>

namespace legacy_gl_test {

// The static is filled on the first call, so every later call returns the same display. A failure
// is kept too: EGL_NO_DISPLAY comes back without a second try.
EGLDisplay display() {
    static EGLDisplay shown = [] {
        // llvmpipe for both, whatever GPU the machine has: the tests'
        // tolerance is the one between two runs of the same rasteriser.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
        return d;
    }();
    return shown;
}

// Leaves the new context current with its framebuffer bound, ready to draw. If a step after
// eglCreateContext fails, the context stays in surface, so releaseSurface can still destroy it.
bool makeSurface(bool es, Surface &surface) {
    EGLDisplay d = display();
    if (d == EGL_NO_DISPLAY) return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(d, configAttributes, &config, 1, &configs) || configs < 1) return false;
    // eglCreateContext makes a context for the API bound at that moment, so this must come first.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return false;
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
    const EGLint glAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    surface.context = eglCreateContext(d, config, EGL_NO_CONTEXT, es ? esAttributes : glAttributes);
    if (surface.context == EGL_NO_CONTEXT) return false;
    // With no EGL surface there is no default framebuffer to draw into; the renderbuffers below
    // take its place.
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, surface.context)) return false;
    glGenFramebuffers(1, &surface.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glGenRenderbuffers(1, &surface.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              surface.colour);
    glGenRenderbuffers(1, &surface.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              surface.depthStencil);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The context is unbound first, because EGL puts off destroying one that is still current. It was
// created without sharing, so its framebuffer and renderbuffers go with it.
void releaseSurface(Surface &surface) {
    if (surface.context == EGL_NO_CONTEXT) return;
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display(), surface.context);
    surface = Surface();
}

// Reads the bound framebuffer, bottom row first: pixel (x, y), with y upwards, starts at byte (y *
// kWidth + x) * 4. The pack settings stay changed afterwards.
std::vector<unsigned char> framePixels() {
    std::vector<unsigned char> pixels(size_t(kWidth * kHeight * 4));
    glFinish();
    // The scene's own pack state is the program's; this read takes tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row length 0 means kWidth pixels per row. A longer row or a skip left over from a scene
    // would make glReadPixels write past the end of the vector.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace legacy_gl_test
