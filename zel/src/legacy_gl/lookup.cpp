// The layer's entry points by their GL names, for a platform's lookup of GL
// functions by name (zelGetGLFunction, the library's own GL calls).
#include <cstring>

#include "entry_points.h"
#include "legacy_gl.h"

namespace zel::legacy_gl {
namespace {

// Finds a layer function from its GL name by searching a fixed table. One macro writes both halves
// of each row from a single word, so a name and its function cannot drift apart. The lookup reads
// no layer state and can be called before a state is made or made current; the functions it
// returns are the ones that act on the current state.
struct EntryPoint {
    const char *name;
    // Kept without its type so that functions of different signatures fit one table. The caller
    // must cast it back to the right function type before calling it.
    void *function;
};

// The text keeps the GL spelling while the address follows the build: natively ZEL_ENTRY(glBegin)
// gives "glBegin" with zel_legacy_glBegin, and in a browser "glBegin" with glBegin.
#define ZEL_ENTRY(name) \
    { #name, reinterpret_cast < void *>(&ZEL_LEGACY_GL(name)) }
// An entry point added to the layer is found by name only once it has a row here. The order of the
// rows does not affect the result.
const EntryPoint kEntryPoints[] = {
    ZEL_ENTRY(glBegin),
    ZEL_ENTRY(glEnd),
    ZEL_ENTRY(glVertex2f),
    ZEL_ENTRY(glVertex2d),
    ZEL_ENTRY(glVertex2i),
    ZEL_ENTRY(glVertex3f),
    ZEL_ENTRY(glVertex3d),
    ZEL_ENTRY(glVertex3fv),
    ZEL_ENTRY(glVertex4f),
    ZEL_ENTRY(glColor3f),
    ZEL_ENTRY(glColor3d),
    ZEL_ENTRY(glColor3ub),
    ZEL_ENTRY(glColor3fv),
    ZEL_ENTRY(glColor4f),
    ZEL_ENTRY(glColor4d),
    ZEL_ENTRY(glColor4ub),
    ZEL_ENTRY(glColor4fv),
    ZEL_ENTRY(glTexCoord2f),
    ZEL_ENTRY(glTexCoord2d),
    ZEL_ENTRY(glTexCoord2fv),
    ZEL_ENTRY(glNormal3f),
    ZEL_ENTRY(glShadeModel),
    ZEL_ENTRY(glPointSize),
    ZEL_ENTRY(glLineWidth),
    ZEL_ENTRY(glMatrixMode),
    ZEL_ENTRY(glLoadIdentity),
    ZEL_ENTRY(glPushMatrix),
    ZEL_ENTRY(glPopMatrix),
    ZEL_ENTRY(glLoadMatrixf),
    ZEL_ENTRY(glLoadMatrixd),
    ZEL_ENTRY(glMultMatrixf),
    ZEL_ENTRY(glMultMatrixd),
    ZEL_ENTRY(glTranslatef),
    ZEL_ENTRY(glTranslated),
    ZEL_ENTRY(glRotatef),
    ZEL_ENTRY(glRotated),
    ZEL_ENTRY(glScalef),
    ZEL_ENTRY(glScaled),
    ZEL_ENTRY(glOrtho),
    ZEL_ENTRY(glFrustum),
    ZEL_ENTRY(gluPerspective),
    ZEL_ENTRY(gluOrtho2D),
    ZEL_ENTRY(gluLookAt),
    ZEL_ENTRY(glGenTextures),
    ZEL_ENTRY(glDeleteTextures),
    ZEL_ENTRY(glBindTexture),
    ZEL_ENTRY(glIsTexture),
    ZEL_ENTRY(glTexImage2D),
    ZEL_ENTRY(glTexSubImage2D),
    ZEL_ENTRY(glTexParameteri),
    ZEL_ENTRY(glTexParameterf),
    ZEL_ENTRY(glTexEnvi),
    ZEL_ENTRY(glTexEnvf),
    ZEL_ENTRY(glTexEnvfv),
    ZEL_ENTRY(glGetTexEnviv),
    ZEL_ENTRY(glGetTexEnvfv),
    ZEL_ENTRY(glRasterPos2i),
    ZEL_ENTRY(glRasterPos2f),
    ZEL_ENTRY(glRasterPos2d),
    ZEL_ENTRY(glRasterPos3f),
    ZEL_ENTRY(glRasterPos3d),
    ZEL_ENTRY(glRasterPos4f),
    ZEL_ENTRY(glDrawPixels),
    ZEL_ENTRY(glBitmap),
    ZEL_ENTRY(glReadPixels),
    ZEL_ENTRY(glPixelStorei),
    ZEL_ENTRY(glPixelStoref),
    ZEL_ENTRY(glPixelTransferf),
    ZEL_ENTRY(glPixelTransferi),
    ZEL_ENTRY(glPixelZoom),
    ZEL_ENTRY(glReadBuffer),
    ZEL_ENTRY(glDrawBuffer),
    ZEL_ENTRY(glEnable),
    ZEL_ENTRY(glDisable),
    ZEL_ENTRY(glIsEnabled),
    ZEL_ENTRY(glGetError),
    ZEL_ENTRY(glGetBooleanv),
    ZEL_ENTRY(glGetIntegerv),
    ZEL_ENTRY(glGetFloatv),
    ZEL_ENTRY(glGetDoublev),
    ZEL_ENTRY(glGetString),
    ZEL_ENTRY(glPushAttrib),
    ZEL_ENTRY(glPopAttrib),
    ZEL_ENTRY(glPushClientAttrib),
    ZEL_ENTRY(glPopClientAttrib),
    ZEL_ENTRY(glFlush),
    ZEL_ENTRY(glFinish),
    ZEL_ENTRY(glHint),
    ZEL_ENTRY(glClear),
    ZEL_ENTRY(glClearColor),
    ZEL_ENTRY(glClearDepth),
    ZEL_ENTRY(glViewport),
    ZEL_ENTRY(glScissor),
    ZEL_ENTRY(glDepthRange),
    ZEL_ENTRY(glBlendFunc),
    ZEL_ENTRY(glBlendEquation),
    ZEL_ENTRY(glDepthFunc),
    ZEL_ENTRY(glDepthMask),
    ZEL_ENTRY(glColorMask),
    ZEL_ENTRY(glAlphaFunc),
    ZEL_ENTRY(glCullFace),
    ZEL_ENTRY(glFrontFace),
    ZEL_ENTRY(glUseProgram),
    ZEL_ENTRY(glBindVertexArray),
    ZEL_ENTRY(glBindBuffer),
    ZEL_ENTRY(glDeleteBuffers),
    ZEL_ENTRY(glDeleteVertexArrays),
    ZEL_ENTRY(glActiveTexture),
    ZEL_ENTRY(glEnableVertexAttribArray),
    ZEL_ENTRY(glDisableVertexAttribArray),
    ZEL_ENTRY(glVertexAttribPointer),
};
#undef ZEL_ENTRY

}  // namespace

void *entryPoint(const char *name) {
    if (!name) return nullptr;
    // The match is exact, including case and suffix: "glVertex2" does not find glVertex2f. Each
    // lookup may compare against the whole table, so a caller does well to keep the pointer.
    for (const EntryPoint &entry : kEntryPoints)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}

}  // namespace zel::legacy_gl
