// The OpenGL 1.1 and GLU entry points of the layer, under the names
// ZEL_LEGACY_GL gives them (legacy_gl.h).
#pragma once

#include "es.h"
#include "legacy_gl.h"

// Gives C linkage to the fixed-function calls a program makes, plus the few ES calls that would
// disturb the layer's bindings. Calls set state or gather vertices; drawVertices turns these into
// an ES draw, choosing a shader variant from the texture environment, texture format and alpha
// test in force. L is replaced by the macro's name, which then takes the parenthesised function
// name as its argument, and it is undefined at the end so that so short a macro cannot reach
// including files.
#define L ZEL_LEGACY_GL

extern "C" {
// Immediate mode (immediate.cpp)
void L(glBegin)(GLenum mode);
void L(glEnd)(void);
void L(glVertex2f)(GLfloat x, GLfloat y);
void L(glVertex2d)(GLdouble x, GLdouble y);
void L(glVertex2i)(GLint x, GLint y);
void L(glVertex3f)(GLfloat x, GLfloat y, GLfloat z);
void L(glVertex3d)(GLdouble x, GLdouble y, GLdouble z);
void L(glVertex3fv)(const GLfloat *v);
void L(glVertex4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void L(glColor3f)(GLfloat red, GLfloat green, GLfloat blue);
void L(glColor3d)(GLdouble red, GLdouble green, GLdouble blue);
void L(glColor3ub)(GLubyte red, GLubyte green, GLubyte blue);
void L(glColor3fv)(const GLfloat *v);
void L(glColor4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void L(glColor4d)(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha);
void L(glColor4ub)(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha);
void L(glColor4fv)(const GLfloat *v);
void L(glTexCoord2f)(GLfloat s, GLfloat t);
void L(glTexCoord2d)(GLdouble s, GLdouble t);
void L(glTexCoord2fv)(const GLfloat *v);
void L(glNormal3f)(GLfloat nx, GLfloat ny, GLfloat nz);
void L(glShadeModel)(GLenum mode);
// Reaches the vertex shader as a uniform, sent only for a GL_POINTS draw and only when it differs
// from the value that program last had.
void L(glPointSize)(GLfloat size);
void L(glLineWidth)(GLfloat width);

// Matrices and GLU (matrices.cpp)
void L(glMatrixMode)(GLenum mode);
void L(glLoadIdentity)(void);
void L(glPushMatrix)(void);
void L(glPopMatrix)(void);
// Sixteen values in column order, as OpenGL has them: a translation sits in m[12], m[13] and
// m[14].
void L(glLoadMatrixf)(const GLfloat *m);
void L(glLoadMatrixd)(const GLdouble *m);
void L(glMultMatrixf)(const GLfloat *m);
void L(glMultMatrixd)(const GLdouble *m);
void L(glTranslatef)(GLfloat x, GLfloat y, GLfloat z);
void L(glTranslated)(GLdouble x, GLdouble y, GLdouble z);
void L(glRotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void L(glRotated)(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void L(glScalef)(GLfloat x, GLfloat y, GLfloat z);
void L(glScaled)(GLdouble x, GLdouble y, GLdouble z);
void L(glOrtho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                GLdouble zFar);
void L(glFrustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar);
// fovy is the full vertical angle in degrees and aspect is width over height: 90 degrees, aspect 2
// and zNear 1 give a near plane from -2 to 2 across and -1 to 1 up.
void L(gluPerspective)(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void L(gluOrtho2D)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
void L(gluLookAt)(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                  GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);

// Textures (textures.cpp)
void L(glGenTextures)(GLsizei n, GLuint *textures);
void L(glDeleteTextures)(GLsizei n, const GLuint *textures);
void L(glBindTexture)(GLenum target, GLuint texture);
GLboolean L(glIsTexture)(GLuint texture);
// The base format picks the shader's stages: GL_ALPHA leaves the fragment's colour alone, and a
// format without alpha counts as alpha 1.
void L(glTexImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                     GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels);
void L(glTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                        GLsizei height, GLenum format, GLenum type, const void *pixels);
void L(glTexParameteri)(GLenum target, GLenum pname, GLint param);
void L(glTexParameterf)(GLenum target, GLenum pname, GLfloat param);
// The mode becomes part of the shader variant's key, so a new mode may link a program at the next
// draw.
void L(glTexEnvi)(GLenum target, GLenum pname, GLint param);
void L(glTexEnvf)(GLenum target, GLenum pname, GLfloat param);
void L(glTexEnvfv)(GLenum target, GLenum pname, const GLfloat *params);
void L(glGetTexEnviv)(GLenum target, GLenum pname, GLint *params);
void L(glGetTexEnvfv)(GLenum target, GLenum pname, GLfloat *params);

// Raster position and pixels (pixels.cpp)
void L(glRasterPos2i)(GLint x, GLint y);
void L(glRasterPos2f)(GLfloat x, GLfloat y);
void L(glRasterPos2d)(GLdouble x, GLdouble y);
void L(glRasterPos3f)(GLfloat x, GLfloat y, GLfloat z);
void L(glRasterPos3d)(GLdouble x, GLdouble y, GLdouble z);
void L(glRasterPos4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void L(glDrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels);
void L(glBitmap)(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                 GLfloat ymove, const GLubyte *bitmap);
void L(glReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     void *pixels);
void L(glPixelStorei)(GLenum pname, GLint param);
void L(glPixelStoref)(GLenum pname, GLfloat param);
void L(glPixelTransferf)(GLenum pname, GLfloat param);
void L(glPixelTransferi)(GLenum pname, GLint param);
// With origin 10 and zoom 2, texel 3 covers 16 up to 18: the centre 16.5 gives floor(6.5 / 2) = 3.
void L(glPixelZoom)(GLfloat xfactor, GLfloat yfactor);
void L(glReadBuffer)(GLenum mode);
void L(glDrawBuffer)(GLenum mode);

// State, queries and the attribute stacks (state.cpp)
void L(glEnable)(GLenum cap);
void L(glDisable)(GLenum cap);
GLboolean L(glIsEnabled)(GLenum cap);
GLenum L(glGetError)(void);
void L(glGetBooleanv)(GLenum pname, GLboolean *data);
void L(glGetIntegerv)(GLenum pname, GLint *data);
void L(glGetFloatv)(GLenum pname, GLfloat *data);
void L(glGetDoublev)(GLenum pname, GLdouble *data);
const GLubyte *L(glGetString)(GLenum name);
void L(glPushAttrib)(GLbitfield mask);
void L(glPopAttrib)(void);
void L(glPushClientAttrib)(GLbitfield mask);
void L(glPopClientAttrib)(void);
void L(glFlush)(void);
void L(glFinish)(void);
void L(glHint)(GLenum target, GLenum mode);
void L(glClear)(GLbitfield mask);
void L(glClearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void L(glClearDepth)(GLdouble depth);
void L(glViewport)(GLint x, GLint y, GLsizei width, GLsizei height);
void L(glScissor)(GLint x, GLint y, GLsizei width, GLsizei height);
void L(glDepthRange)(GLdouble zNear, GLdouble zFar);
void L(glBlendFunc)(GLenum sfactor, GLenum dfactor);
void L(glBlendEquation)(GLenum mode);
void L(glDepthFunc)(GLenum func);
void L(glDepthMask)(GLboolean flag);
void L(glColorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
// The reference is compared in steps of 255, rounded like the fragment's alpha, so that GL_EQUAL
// can match: 0.5 becomes floor(127.5 + 0.5) = 128.
void L(glAlphaFunc)(GLenum func, GLfloat ref);
void L(glCullFace)(GLenum mode);
void L(glFrontFace)(GLenum mode);

// ES calls of the program's own that change the bindings the layer keeps
// (draw.cpp)
void L(glUseProgram)(GLuint program);
void L(glBindVertexArray)(GLuint array);
// Only the array and pixel unpack bindings are kept; other targets just pass through once gathered
// vertices are drawn.
void L(glBindBuffer)(GLenum target, GLuint buffer);
// The kept names must drop to 0 with the deletion, or restoreOwn would later bind a deleted
// buffer.
void L(glDeleteBuffers)(GLsizei n, const GLuint *buffers);
void L(glDeleteVertexArrays)(GLsizei n, const GLuint *arrays);
// With 32 units, GL_TEXTURE0 + 31 is the last one kept. After a change of unit, activeUnitTexture
// asks ES for the binding while boundOnActiveUnit is false.
void L(glActiveTexture)(GLenum texture);
void L(glEnableVertexAttribArray)(GLuint index);
void L(glDisableVertexAttribArray)(GLuint index);
// ES records the array buffer bound at this moment, so the program's own buffer and vertex array
// are both put back before the call is passed on.
void L(glVertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                              GLsizei stride, const void *pointer);
}

#undef L
