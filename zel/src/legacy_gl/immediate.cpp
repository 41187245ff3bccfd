// Immediate mode: vertices are transformed to clip coordinates as they
// come, each glEnd assembles its primitives into independent triangles,
// lines or points, and the batch is drawn with one upload when the state it
// was gathered under changes.
#include <algorithm>

#include "entry_points.h"
#include "state.h"

namespace zel::legacy_gl {
namespace {

// Turns glBegin, glVertex and glEnd into batches that ES can draw. The colour and texture
// coordinate calls only set current values in the state; each vertex takes a copy of them, is
// transformed at once and joins the open primitive. glEnd expands that primitive into the batch,
// which outlives it and is flushed when the kind of primitive changes, when it reaches its limit,
// or before a new point size or line width. Without a current state the entry points do nothing.
// Modes run without a gap from GL_POINTS, 0, to GL_POLYGON, 9, and GLenum is unsigned, so one
// comparison checks both ends.
bool validMode(GLenum mode) {
    return mode <= GL_POLYGON;
}

// Says which of the three independent kinds a mode is expanded into by assemble, and the two must
// agree. GL_QUADS and GL_TRIANGLE_FAN both give GL_TRIANGLES, so they can share a batch. The
// default is right only for modes validMode has let through.
GLenum batchModeOf(GLenum mode) {
    switch (mode) {
        case GL_POINTS: return GL_POINTS;
        case GL_LINES:
        case GL_LINE_LOOP:
        case GL_LINE_STRIP: return GL_LINES;
        default: return GL_TRIANGLES;
    }
}

void vertex(float x, float y, float z, float w) {
    State *s = current;
    if (!s) return;
    // Outside glBegin and glEnd a vertex draws nothing; OpenGL leaves its
    // effect undefined.
    if (!s->inBegin) return;
    const Attributes &a = s->attributes;
    Vertex v;
    const float object[4] = {x, y, z, w};
    // The position is final from here on: a matrix changed later, even before the batch is drawn,
    // no longer moves this vertex.
    transform(s->clipMatrix, object, v.position);
    std::copy(a.colour, a.colour + 4, v.colour);
    // Multiplying by the identity would give the same coordinates, so the common case skips the
    // work.
    if (s->textureIdentity)
        std::copy(a.texCoord, a.texCoord + 4, v.texCoord);
    else
        transform(s->textureMatrix.back(), a.texCoord, v.texCoord);
    // The vector may have to grow, which can throw, so the push runs inside guarded.
    guarded([&] { s->primitive.push_back(v); });
}

// Allowed between glBegin and glEnd as well as outside, hence no outsideBegin check. The value
// stays current for later vertices until it is set again, and is stored without clamping.
void colour(float r, float g, float b, float alpha) {
    State *s = current;
    if (!s) return;
    float *c = s->attributes.colour;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = alpha;
}

void texCoord(float u, float v) {
    State *s = current;
    if (!s) return;
    float *t = s->attributes.texCoord;
    t[0] = u;
    t[1] = v;
    // The missing coordinates become 0 and 1. The final 1 is what lets a translation in the
    // texture matrix take effect.
    t[2] = 0;
    t[3] = 1;
}

// Maps the whole byte range onto 0 to 1: 0 gives 0, 51 gives 0.2 and 255 gives exactly 1.
float unit(GLubyte c) {
    return float(c) / 255.0f;
}

// Appends triangle (a, b, c); flat shading gives each vertex the colour of
// the primitive's provoking vertex.
void triangle(State &s, const Vertex &a, const Vertex &b, const Vertex &c, const Vertex &provoking,
              bool flat) {
    const Vertex *corners[3] = {&a, &b, &c};
    for (const Vertex *corner : corners) {
        s.batch.push_back(*corner);
        // Only the copy in the batch is recoloured. The source vertex may be a corner of the next
        // triangle too and must keep its own colour.
        if (flat) std::copy(provoking.colour, provoking.colour + 4, s.batch.back().colour);
    }
}

void line(State &s, const Vertex &a, const Vertex &b, bool flat) {
    s.batch.push_back(a);
    // The second vertex is the provoking one, so only the first needs its colour replaced.
    if (flat) std::copy(b.colour, b.colour + 4, s.batch.back().colour);
    s.batch.push_back(b);
}

// OpenGL's provoking vertices: the last of each primitive, except a
// polygon's first.
void assemble(State &s, GLenum mode, const std::vector<Vertex> &v) {
    // Read once for the whole primitive: glShadeModel is refused between glBegin and glEnd, so it
    // cannot change midway.
    const bool flat = s.attributes.shadeModel == GL_FLAT;
    const size_t n = v.size();
    switch (mode) {
        case GL_POINTS: s.batch.insert(s.batch.end(), v.begin(), v.end()); break;
        case GL_LINES:
            // Written as i + 1 < n because n is unsigned and n - 1 would wrap round for an empty
            // primitive. Vertices left over are dropped: five give two lines.
            for (size_t i = 0; i + 1 < n; i += 2) line(s, v[i], v[i + 1], flat);
            break;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            // The closing line below needs this: with no vertices v[n - 1] would lie outside the
            // vector, and with one it would join the vertex to itself.
            if (n < 2) break;
            for (size_t i = 0; i + 1 < n; ++i) line(s, v[i], v[i + 1], flat);
            if (mode == GL_LINE_LOOP) line(s, v[n - 1], v[0], flat);
            break;
        case GL_TRIANGLES:
            for (size_t i = 0; i + 2 < n; i += 3)
                triangle(s, v[i], v[i + 1], v[i + 2], v[i + 2], flat);
            break;
        case GL_TRIANGLE_STRIP:
            // Every other triangle turns round, keeping the strip's winding.
            for (size_t i = 0; i + 2 < n; ++i) {
                // Five vertices give (0, 1, 2), (2, 1, 3) and (2, 3, 4).
                if (i % 2 == 0)
                    triangle(s, v[i], v[i + 1], v[i + 2], v[i + 2], flat);
                else
                    triangle(s, v[i + 1], v[i], v[i + 2], v[i + 2], flat);
            }
            break;
        case GL_TRIANGLE_FAN:
            // Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three give
            // nothing.
            for (size_t i = 1; i + 1 < n; ++i) triangle(s, v[0], v[i], v[i + 1], v[i + 1], flat);
            break;
        case GL_QUADS:
            for (size_t i = 0; i + 3 < n; i += 4) {
                // The quad is cut from its first to its third corner. Its fourth corner colours
                // both halves under flat shading, though this half does not contain it, which is
                // why triangle takes the provoking vertex separately.
                triangle(s, v[i], v[i + 1], v[i + 2], v[i + 3], flat);
                triangle(s, v[i], v[i + 2], v[i + 3], v[i + 3], flat);
            }
            break;
        case GL_QUAD_STRIP:
            // Vertices come in pairs, so the outline of a quad runs 0, 1, 3, 2: taking them in
            // plain order would cross its sides. Six vertices give two quads, the second from 2,
            // 3, 5, 4.
            for (size_t i = 0; i + 3 < n; i += 2) {
                triangle(s, v[i], v[i + 1], v[i + 3], v[i + 3], flat);
                triangle(s, v[i], v[i + 3], v[i + 2], v[i + 3], flat);
            }
            break;
        case GL_POLYGON:
            // A fan from the first vertex covers the polygon when it is convex, as OpenGL
            // requires.
            for (size_t i = 1; i + 1 < n; ++i) triangle(s, v[0], v[i], v[i + 1], v[0], flat);
            break;
        default: break;
    }
}

}  // namespace
}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

extern "C" {

void ZEL_LEGACY_GL(glBegin)(GLenum mode) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (!validMode(mode)) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // Must come before batchMode is overwritten, as the gathered vertices belong to the old kind.
    // Lines followed by GL_QUADS are flushed; quads followed by GL_POLYGON go on in one batch.
    if (!s->batch.empty() && s->batchMode != batchModeOf(mode)) flushBatch(*s);
    s->batchMode = batchModeOf(mode);
    s->inBegin = true;
    s->beginMode = mode;
    s->primitive.clear();
}

void ZEL_LEGACY_GL(glEnd)(void) {
    guarded([&] {
        State *s = current;
        if (!s) return;
        if (!s->inBegin) {
            setError(*s, GL_INVALID_OPERATION);
            return;
        }
        // Cleared before the steps that may allocate, so that a failure there does not leave the
        // state inside a primitive. Vertices left behind are dropped by the next glBegin.
        s->inBegin = false;
        assemble(*s, s->beginMode, s->primitive);
        s->primitive.clear();
        // Checked between primitives only, so one large primitive may take the batch past the
        // limit but is never split.
        if (s->batch.size() >= kBatchLimit) flushBatch(*s);
    });
}

void ZEL_LEGACY_GL(glVertex2f)(GLfloat x, GLfloat y) {
    vertex(x, y, 0, 1);
}
void ZEL_LEGACY_GL(glVertex2d)(GLdouble x, GLdouble y) {
    vertex(float(x), float(y), 0, 1);
}
void ZEL_LEGACY_GL(glVertex2i)(GLint x, GLint y) {
    vertex(float(x), float(y), 0, 1);
}
void ZEL_LEGACY_GL(glVertex3f)(GLfloat x, GLfloat y, GLfloat z) {
    vertex(x, y, z, 1);
}
void ZEL_LEGACY_GL(glVertex3d)(GLdouble x, GLdouble y, GLdouble z) {
    vertex(float(x), float(y), float(z), 1);
}
void ZEL_LEGACY_GL(glVertex3fv)(const GLfloat *v) {
    if (v) vertex(v[0], v[1], v[2], 1);
}
void ZEL_LEGACY_GL(glVertex4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    vertex(x, y, z, w);
}

// Sets alpha to 1 as well: an alpha from an earlier glColor4f does not survive.
void ZEL_LEGACY_GL(glColor3f)(GLfloat red, GLfloat green, GLfloat blue) {
    colour(red, green, blue, 1);
}
void ZEL_LEGACY_GL(glColor3d)(GLdouble red, GLdouble green, GLdouble blue) {
    colour(float(red), float(green), float(blue), 1);
}
void ZEL_LEGACY_GL(glColor3ub)(GLubyte red, GLubyte green, GLubyte blue) {
    colour(unit(red), unit(green), unit(blue), 1);
}
void ZEL_LEGACY_GL(glColor3fv)(const GLfloat *v) {
    if (v) colour(v[0], v[1], v[2], 1);
}
void ZEL_LEGACY_GL(glColor4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    colour(red, green, blue, alpha);
}
void ZEL_LEGACY_GL(glColor4d)(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) {
    colour(float(red), float(green), float(blue), float(alpha));
}
void ZEL_LEGACY_GL(glColor4ub)(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
    colour(unit(red), unit(green), unit(blue), unit(alpha));
}
void ZEL_LEGACY_GL(glColor4fv)(const GLfloat *v) {
    if (v) colour(v[0], v[1], v[2], v[3]);
}

void ZEL_LEGACY_GL(glTexCoord2f)(GLfloat s, GLfloat t) {
    texCoord(s, t);
}
void ZEL_LEGACY_GL(glTexCoord2d)(GLdouble s, GLdouble t) {
    texCoord(float(s), float(t));
}
void ZEL_LEGACY_GL(glTexCoord2fv)(const GLfloat *v) {
    if (v) texCoord(v[0], v[1]);
}

// Kept for the queries; there is no lighting to use it.
void ZEL_LEGACY_GL(glNormal3f)(GLfloat nx, GLfloat ny, GLfloat nz) {
    State *s = current;
    if (!s) return;
    float *n = s->attributes.normal;
    n[0] = nx;
    n[1] = ny;
    n[2] = nz;
}

// Applied as each glEnd assembles its primitives: the batch goes on.
void ZEL_LEGACY_GL(glShadeModel)(GLenum mode) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (mode != GL_FLAT && mode != GL_SMOOTH) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    s->attributes.shadeModel = mode;
}

void ZEL_LEGACY_GL(glPointSize)(GLfloat size) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (size <= 0) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    // Flushed before the size is stored, so that points already gathered keep the old one. A
    // refused size neither flushes nor changes anything.
    flushBatch(*s);
    s->attributes.pointSize = size;
}

void ZEL_LEGACY_GL(glLineWidth)(GLfloat width) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (width <= 0) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    flushBatch(*s);
    s->attributes.lineWidth = width;
    // ES applies its line width to a whole draw call, so the flush has to come before this.
    ES(glLineWidth)(width);
}

}  // extern "C"
