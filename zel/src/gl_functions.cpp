// The library's OpenGL functions past 1.1 (gl_functions.h).
#ifndef _WIN32
#define GL_GLEXT_PROTOTYPES 1  // before the first OpenGL header
#endif
#include "gl_functions.h"

#include <GL/glext.h>

#ifdef _WIN32
#include "platform/platform.h"
#endif

namespace zel::gl {

#ifdef _WIN32

namespace {

// Each pointer is looked up once, with the first context that asks; a
// function the driver lacks is not asked for again (text is drawn every
// frame). The driver's entry points are the same for every context of the
// process's pixel formats (one driver serves all the library's windows),
// which is what makes the one lookup enough.
template <typename Function>
struct Found {
    Function function = nullptr;
    bool looked = false;
};

template <typename Function>
Function lookUp(Found<Function> &found, const char *name) {
    if (!found.looked && platform::current()) {
        found.function = reinterpret_cast<Function>(platform::glFunction(name));
        found.looked = true;
    }
    return found.function;
}

Found<PFNGLBLENDEQUATIONPROC> blendEquationFunction;
Found<PFNGLBINDBUFFERPROC> bindBufferFunction;
Found<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC> attachmentParameterFunction;

}  // namespace

void blendEquation(GLenum mode) {
    if (auto function = lookUp(blendEquationFunction, "glBlendEquation")) function(mode);
}
void bindBuffer(GLenum target, GLuint buffer) {
    if (auto function = lookUp(bindBufferFunction, "glBindBuffer")) function(target, buffer);
}
void getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum name,
                                         GLint *value) {
    if (auto function =
            lookUp(attachmentParameterFunction, "glGetFramebufferAttachmentParameteriv"))
        function(target, attachment, name, value);
}

#else

void blendEquation(GLenum mode) { glBlendEquation(mode); }
void bindBuffer(GLenum target, GLuint buffer) { glBindBuffer(target, buffer); }
void getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum name,
                                         GLint *value) {
    glGetFramebufferAttachmentParameteriv(target, attachment, name, value);
}

#endif

}  // namespace zel::gl
