// Opaque frames on SDL's EGL surfaces (wayland_platform.h). The library's
// frame buffers have alpha bits so that programs can blend with the
// destination's alpha; the window shows its colours alone, as on X11 and
// Windows. A compositor takes an ARGB buffer's alpha for transparency, so
// SDL asks EGL to present opaque (EGL_EXT_present_opaque); where the display
// lacks that (Mesa's software path over wl_shm), the back buffer's alpha is
// set to 1 just before the swap, after every capture of the frame.
//
// libGL exports every OpenGL function on Linux: they are called directly,
// as gl_functions.cpp does there.
#define GL_GLEXT_PROTOTYPES 1  // before the first OpenGL header
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "wayland_platform.h"

namespace zel::platform::wayland {

namespace {

// Whether the space-separated list `names` holds `name`.
bool listed(const char *names, const char *name) {
    const size_t length = std::strlen(name);
    for (const char *at = names; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == names || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Whether the frames of the current EGL surface reach the compositor with
// their alpha: its configuration has alpha bits and it was not made with
// opaque presentation.
bool currentSurfaceBlended() {
    using GetDisplay = EGLDisplay (*)();
    using GetSurface = EGLSurface (*)(EGLint);
    using QueryString = const char *(*)(EGLDisplay, EGLint);
    using QuerySurface = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint *);
    using ChooseConfig = EGLBoolean (*)(EGLDisplay, const EGLint *, EGLConfig *, EGLint, EGLint *);
    using ConfigAttrib = EGLBoolean (*)(EGLDisplay, EGLConfig, EGLint, EGLint *);
    static const auto getDisplay =
        reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    static const auto getSurface =
        reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    static const auto queryString =
        reinterpret_cast<QueryString>(SDL_GL_GetProcAddress("eglQueryString"));
    static const auto querySurface =
        reinterpret_cast<QuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
    static const auto chooseConfig =
        reinterpret_cast<ChooseConfig>(SDL_GL_GetProcAddress("eglChooseConfig"));
    static const auto configAttrib =
        reinterpret_cast<ConfigAttrib>(SDL_GL_GetProcAddress("eglGetConfigAttrib"));
    if (!getDisplay || !getSurface || !queryString || !querySurface || !chooseConfig ||
        !configAttrib)
        return false;
    const EGLDisplay display = getDisplay();
    const EGLSurface surface = getSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint id = 0, count = 0, alpha = 0;
    EGLConfig config = nullptr;
    if (!querySurface(display, surface, EGL_CONFIG_ID, &id)) return false;
    const EGLint byId[] = {EGL_CONFIG_ID, id, EGL_NONE};
    if (!chooseConfig(display, byId, &config, 1, &count) || count < 1 ||
        !configAttrib(display, config, EGL_ALPHA_SIZE, &alpha) || alpha <= 0)
        return false;
    const char *extensions = queryString(display, EGL_EXTENSIONS);
    EGLint opaque = EGL_FALSE;
    return !(extensions && listed(extensions, "EGL_EXT_present_opaque") &&
             querySurface(display, surface, EGL_PRESENT_OPAQUE_EXT, &opaque) && opaque == EGL_TRUE);
}

}  // namespace

OpaqueFrame opaqueFrameOfCurrent() {
    OpaqueFrame frame;
    frame.needed = currentSurfaceBlended();
    if (!frame.needed) return frame;
    // What the context has of the state a clear depends on; a query of
    // what it lacks would leave an error for the program to find.
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (version && std::atoi(version) >= 3) {
        frame.framebuffers = frame.indexedMasks = frame.discard = true;
        return frame;
    }
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!extensions) return frame;
    frame.framebuffers = listed(extensions, "GL_ARB_framebuffer_object");
    frame.extFramebuffers = !frame.framebuffers && listed(extensions, "GL_EXT_framebuffer_object");
    frame.discard = listed(extensions, "GL_EXT_transform_feedback");
    return frame;
}

void makeFrameOpaque(const OpaqueFrame &frame) {
    GLint framebuffer = 0;
    if (frame.framebuffers) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    } else if (frame.extFramebuffers) {
        // One binding for drawing and reading, left alone: such a frame
        // keeps its alpha.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        if (framebuffer) return;
    }
    if (framebuffer) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Masks are kept per draw buffer from OpenGL 3.0: the default frame
    // buffer's is the first.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    if (frame.indexedMasks)
        glGetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    else
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean discard = frame.discard ? glIsEnabled(GL_RASTERIZER_DISCARD) : GL_FALSE;

    if (drawBuffer != GL_BACK) glDrawBuffer(GL_BACK);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    if (discard) glDisable(GL_RASTERIZER_DISCARD);
    if (frame.indexedMasks)
        glColorMaski(0, GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    else
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (frame.indexedMasks)
        glColorMaski(0, mask[0], mask[1], mask[2], mask[3]);
    else
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (discard) glEnable(GL_RASTERIZER_DISCARD);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (drawBuffer != GL_BACK) glDrawBuffer(static_cast<GLenum>(drawBuffer));
    if (framebuffer) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

}  // namespace zel::platform::wayland
