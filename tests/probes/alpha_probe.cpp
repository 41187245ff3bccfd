// A window of 160 by 120 cleared to red with alpha 0.25, which a window
// system must present opaque, as pure red. Before each swap the probe leaves
// OpenGL state a presentation could trip over or disturb (a framebuffer
// object bound, the front buffer drawn, a one-pixel scissor, a colour mask,
// another clear colour, rasterizer discard); after the first swap it prints
// that state, read back, and the error flag, as one line. With argument
// "core" the window has a core profile.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "zel.h"

namespace {

PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
GLuint framebuffer = 0;
bool printed = false;

template <typename Function>
void find(ZelContext context, const char *name, Function &function) {
    ZelGLFunction found = nullptr;
    zelGetProcAddress(context, name, &found);
    function = reinterpret_cast<Function>(found);
}

void onDisplay(ZelContext context, int32_t window) {
    if (!bindFramebuffer) {
        find(context, "glGenFramebuffers", genFramebuffers);
        find(context, "glBindFramebuffer", bindFramebuffer);
        if (!genFramebuffers || !bindFramebuffer) return;
        genFramebuffers(1, &framebuffer);
    }
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(1.0f, 0.0f, 0.0f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT);

    glDrawBuffer(GL_FRONT);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.0f, 0.0f, 1.0f, 0.5f);
    glEnable(GL_RASTERIZER_DISCARD);
    zelSwapWindowBuffers(context, window);
    if (printed) return;
    printed = true;

    GLint drawFramebuffer = -1, readFramebuffer = -1, drawBuffer = 0, box[4] = {};
    GLboolean mask[4] = {};
    GLfloat clear[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const int scissor = glIsEnabled(GL_SCISSOR_TEST), discard = glIsEnabled(GL_RASTERIZER_DISCARD);
    const GLenum error = glGetError();
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    std::printf(
        "framebuffers %s %s draw %s scissor %d %d %d %d %d mask %d %d %d %d clear %.2f %.2f %.2f "
        "%.2f discard %d error 0x%x\n",
        drawFramebuffer == GLint(framebuffer) ? "program's" : "other",
        readFramebuffer == GLint(framebuffer) ? "program's" : "other",
        drawBuffer == GL_FRONT ? "front" : "other", scissor, box[0], box[1], box[2], box[3],
        mask[0], mask[1], mask[2], mask[3], clear[0], clear[1], clear[2], clear[3], discard, error);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    ZelContext context = 0;
    zelInitContext(&context);
    if (argc > 1 && std::strcmp(argv[1], "core") == 0)
        zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0);
    zelCreateWindowEx(context, "Alpha", 40, 40, 160, 120);
    zelDisplayCallback(context, onDisplay);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
