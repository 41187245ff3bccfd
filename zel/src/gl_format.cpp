// Reads back what a window's OpenGL context and frame buffer are. Legacy
// queries (GL_RED_BITS, GL_STENCIL_BITS) do not exist in a core profile, and
// the version-3 queries do not exist before 3.0, so each is asked only of
// the contexts that know it.
#include "gl_format.h"

#include "gl_functions.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {

void versionOf(const char *text, int &major, int &minor) {
    major = minor = 0;
    // "4.5 (Core Profile) Mesa ..." or "3.1 Mesa ..."
    if (text && std::sscanf(text, "%d.%d", &major, &minor) != 2) major = minor = 0;
}

bool atLeast(int major, int minor, int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

// The size of one attachment of the default frame buffer, 0 when it has
// none (a query of a missing attachment is an error).
int attachmentSize(GLenum attachment, GLenum size) {
    GLint type = GL_NONE, value = 0;
    gl::getFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) return 0;
    gl::getFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
    return value;
}

}  // namespace

bool currentContextIsCore() {
    int major = 0, minor = 0;
    versionOf(reinterpret_cast<const char *>(glGetString(GL_VERSION)), major, minor);
    if (!atLeast(major, minor, 3, 2)) return false;
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

ContextFormat currentContextFormat() {
    ContextFormat format;
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    format.version = version ? version : "";
    int major = 0, minor = 0;
    versionOf(version, major, minor);
    format.core = currentContextIsCore();
    GLboolean doubleBuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    format.doubleBuffer = doubleBuffer == GL_TRUE;
    // The colour buffer drawn into: the back one when there are two.
    const GLenum colour = format.doubleBuffer ? GL_BACK_LEFT : GL_FRONT_LEFT;
    if (format.core) {
        format.red = attachmentSize(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE);
        format.green = attachmentSize(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE);
        format.blue = attachmentSize(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE);
        format.alpha = attachmentSize(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
        format.depth = attachmentSize(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
        format.stencil = attachmentSize(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    } else {
        GLint value = 0;
        const struct {
            GLenum query;
            int *into;
        } bits[] = {{GL_RED_BITS, &format.red},     {GL_GREEN_BITS, &format.green},
                    {GL_BLUE_BITS, &format.blue},   {GL_ALPHA_BITS, &format.alpha},
                    {GL_DEPTH_BITS, &format.depth}, {GL_STENCIL_BITS, &format.stencil}};
        for (const auto &bit : bits) {
            value = 0;
            glGetIntegerv(bit.query, &value);
            *bit.into = value;
        }
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    format.samples = samples;
    if (atLeast(major, minor, 3, 0)) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        format.debug = (flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
        GLint encoding = GL_LINEAR;
        if (attachmentSize(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) > 0)
            gl::getFramebufferAttachmentParameteriv(
                GL_FRAMEBUFFER, colour, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
        format.srgb = encoding == GL_SRGB;
    }
    return format;
}

bool coreProfileCurrent(Context *context) {
    platform::NativeWindow *current = platform::current();
    if (!current) return false;
    for (auto &entry : context->windows)
        if (entry.second->native == current) return entry.second->coreProfile;
    return false;
}

}  // namespace zel
