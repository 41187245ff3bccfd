// The matrix stacks, the calls that change their top, and the GLU calls
// that build matrices. Matrices are float, as the GL implementations keep
// them; the GLU calls work in double, as GLU does, and multiply in float.
#include <cmath>

#include "entry_points.h"
#include "state.h"

namespace zel::legacy_gl {

// Keeps the three matrix stacks and, from their tops, the combined matrix that vertices are
// transformed by. Most calls build a Matrix and pass it to load or multiplyTop, which change the
// top of the stack chosen by glMatrixMode and then refresh the derived values with
// updateClipMatrix; any new code that changes a top must do the same. Elements are stored by
// columns, m[column * 4 + row], so a translation sits in 12, 13 and 14. The product a * b applies
// b to a vertex first, and it is built in a separate result, so an argument may also be the
// destination.
Matrix multiply(const Matrix &a, const Matrix &b) {
    Matrix r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// The two arrays must not overlap: out[0] is written before the second row reads in[0]. A
// translation is multiplied by in[3], so it moves a point with w of 1 and leaves one with w of 0
// where it is.
void transform(const Matrix &m, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] =
            m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + m.m[12 + row] * in[3];
}

void updateClipMatrix(State &s) {
    // In this order a vertex goes through the modelview matrix first and the projection second.
    s.clipMatrix = multiply(s.projection.back(), s.modelview.back());
    const Matrix identity;
    // The comparison is exact. A matrix that rounding has left a little off the identity merely
    // costs the multiplication in vertex.
    s.textureIdentity = true;
    for (int i = 0; i < 16; ++i)
        if (s.textureMatrix.back().m[i] != identity.m[i]) s.textureIdentity = false;
}

namespace {

// Returns the stack itself, not a copy, so callers change it in place. Calling back() on it relies
// on glPopMatrix never removing the last matrix.
std::vector<Matrix> &currentStack(State &s) {
    switch (s.attributes.matrixMode) {
        case GL_PROJECTION: return s.projection;
        case GL_TEXTURE: return s.textureMatrix;
        default: return s.modelview;
    }
}

// Its cases must match those of currentStack, or a stack would be held to another one's limit.
size_t maxDepth(GLenum mode) {
    switch (mode) {
        case GL_PROJECTION: return kMaxProjectionDepth;
        case GL_TEXTURE: return kMaxTextureDepth;
        default: return kMaxModelviewDepth;
    }
}

// Matrices change no state ES draws with: vertices are transformed as they
// come, so the batch goes on.
State *matrixState() {
    State *s = current;
    if (!s || !outsideBegin(*s)) return nullptr;
    return s;
}

void load(const Matrix &m) {
    State *s = matrixState();
    if (!s) return;
    currentStack(*s).back() = m;
    updateClipMatrix(*s);
}

void multiplyTop(const Matrix &m) {
    State *s = matrixState();
    if (!s) return;
    Matrix &top = currentStack(*s).back();
    // The new matrix goes on the right, so the latest call acts on vertices first: after a
    // translation by 10 and then a scale by 2, x = 1 becomes 2 and then 12.
    top = multiply(top, m);
    updateClipMatrix(*s);
}

Matrix fromDoubles(const GLdouble *m) {
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = float(m[i]);
    return r;
}

// Sets only the last column and, like scale, relies on a new Matrix being the identity.
void translate(float x, float y, float z) {
    Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    multiplyTop(m);
}

void scale(float x, float y, float z) {
    Matrix m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    multiplyTop(m);
}

void rotate(float angle, float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    // OpenGL leaves the matrix as it is for a null axis.
    if (length == 0) {
        matrixState();  // for the error between glBegin and glEnd
        return;
    }
    // The formula below holds for an axis of length 1; any other length would also stretch the
    // result.
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * float(M_PI / 180.0);
    const float c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    Matrix m;
    // Rotation about any axis, written by columns. For 90 degrees about z, c is 0 and s is 1, so
    // m[1] is 1 and m[4] is -1: the x axis turns onto the y axis, anticlockwise.
    m.m[0] = x * x * t + c;
    m.m[1] = y * x * t + z * s;
    m.m[2] = x * z * t - y * s;
    m.m[4] = x * y * t - z * s;
    m.m[5] = y * y * t + c;
    m.m[6] = y * z * t + x * s;
    m.m[8] = x * z * t + y * s;
    m.m[9] = y * z * t - x * s;
    m.m[10] = z * z * t + c;
    multiplyTop(m);
}

}  // namespace
}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

extern "C" {

void ZEL_LEGACY_GL(glMatrixMode)(GLenum mode) {
    State *s = matrixState();
    if (!s) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // Only chooses the stack for later calls. No matrix changes, so nothing needs refreshing.
    s->attributes.matrixMode = mode;
}

void ZEL_LEGACY_GL(glLoadIdentity)(void) {
    load(Matrix());
}

void ZEL_LEGACY_GL(glPushMatrix)(void) {
    guarded([&] {
        State *s = matrixState();
        if (!s) return;
        std::vector<Matrix> &stack = currentStack(*s);
        if (stack.size() >= maxDepth(s->attributes.matrixMode)) {
            setError(*s, GL_STACK_OVERFLOW);
            return;
        }
        // The new top equals the old one, so the clip matrix still holds and is not recomputed.
        stack.push_back(stack.back());
    });
}

void ZEL_LEGACY_GL(glPopMatrix)(void) {
    State *s = matrixState();
    if (!s) return;
    std::vector<Matrix> &stack = currentStack(*s);
    // The bottom matrix always stays, as the rest of the code reads back() without checking.
    if (stack.size() <= 1) {
        setError(*s, GL_STACK_UNDERFLOW);
        return;
    }
    stack.pop_back();
    // The matrix uncovered here may differ from the one removed.
    updateClipMatrix(*s);
}

void ZEL_LEGACY_GL(glLoadMatrixf)(const GLfloat *m) {
    if (!m) return;
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i];
    load(r);
}

void ZEL_LEGACY_GL(glLoadMatrixd)(const GLdouble *m) {
    if (m) load(fromDoubles(m));
}

void ZEL_LEGACY_GL(glMultMatrixf)(const GLfloat *m) {
    if (!m) return;
    Matrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i];
    multiplyTop(r);
}

void ZEL_LEGACY_GL(glMultMatrixd)(const GLdouble *m) {
    if (m) multiplyTop(fromDoubles(m));
}

void ZEL_LEGACY_GL(glTranslatef)(GLfloat x, GLfloat y, GLfloat z) {
    translate(x, y, z);
}
void ZEL_LEGACY_GL(glTranslated)(GLdouble x, GLdouble y, GLdouble z) {
    translate(float(x), float(y), float(z));
}
void ZEL_LEGACY_GL(glScalef)(GLfloat x, GLfloat y, GLfloat z) {
    scale(x, y, z);
}
void ZEL_LEGACY_GL(glScaled)(GLdouble x, GLdouble y, GLdouble z) {
    scale(float(x), float(y), float(z));
}
void ZEL_LEGACY_GL(glRotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    rotate(angle, x, y, z);
}
void ZEL_LEGACY_GL(glRotated)(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    rotate(float(angle), float(x), float(y), float(z));
}

void ZEL_LEGACY_GL(glOrtho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                            GLdouble zNear, GLdouble zFar) {
    State *s = matrixState();
    if (!s) return;
    // Only the cases that would divide by zero are refused. Reversed bounds are allowed and flip
    // the axis: with bottom 480 and top 0, m[5] is -2/480 and m[13] is 1, so y = 0 lands at the
    // top edge, 1.
    if (left == right || bottom == top || zNear == zFar) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    Matrix m;
    m.m[0] = float(2 / (right - left));
    m.m[5] = float(2 / (top - bottom));
    m.m[10] = float(-2 / (zFar - zNear));
    m.m[12] = float(-(right + left) / (right - left));
    m.m[13] = float(-(top + bottom) / (top - bottom));
    m.m[14] = float(-(zFar + zNear) / (zFar - zNear));
    multiplyTop(m);
}

void ZEL_LEGACY_GL(glFrustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                              GLdouble zNear, GLdouble zFar) {
    State *s = matrixState();
    if (!s) return;
    if (zNear <= 0 || zFar <= 0 || left == right || bottom == top || zNear == zFar) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    Matrix m;
    m.m[0] = float(2 * zNear / (right - left));
    m.m[5] = float(2 * zNear / (top - bottom));
    m.m[8] = float((right + left) / (right - left));
    m.m[9] = float((top + bottom) / (top - bottom));
    m.m[10] = float(-(zFar + zNear) / (zFar - zNear));
    // Puts the negated eye z into w, which the later division by w turns into perspective; the 0
    // in m[15] removes the identity's 1. With zNear 1 and zFar 3, m[10] is -2 and m[14] is -3: z =
    // -1 gives -1/1 = -1, and z = -3 gives 3/3 = 1.
    m.m[11] = -1;
    m.m[14] = float(-2 * zFar * zNear / (zFar - zNear));
    m.m[15] = 0;
    multiplyTop(m);
}

void ZEL_LEGACY_GL(gluPerspective)(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2 * M_PI / 180;
    const double deltaZ = zFar - zNear, sine = std::sin(radians);
    // GLU leaves the matrix alone where it would divide by zero.
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    // Half the angle is used, as fovy spans the whole view: 90 degrees gives a cotangent of 1, and
    // with an aspect of 2 m[0] is 0.5.
    const double cotangent = std::cos(radians) / sine;
    GLdouble m[16] = {0};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    ZEL_LEGACY_GL(glMultMatrixd)(m);
}

void ZEL_LEGACY_GL(gluOrtho2D)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    // With these depths glOrtho's m[10] is -1 and its offset is zero, so z only changes sign.
    ZEL_LEGACY_GL(glOrtho)(left, right, bottom, top, -1, 1);
}

void ZEL_LEGACY_GL(gluLookAt)(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX,
                              GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY,
                              GLdouble upZ) {
    double f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    auto normalise = [](double v[3]) {
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A null vector stays null instead of becoming NaN through a division by zero.
        if (length == 0) return;
        for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    double side[3], u[3];
    cross(f, up, side);
    normalise(side);
    // The given up vector need not be at right angles to the view; this one is. It needs no
    // normalising, being the cross product of two perpendicular unit vectors.
    cross(side, f, u);
    // Each group of four is a column, so side, u and -f form the rows. The view direction is
    // negated because the eye looks along negative z.
    GLdouble m[16] = {side[0], u[0], -f[0], 0, side[1], u[1], -f[1], 0,
                      side[2], u[2], -f[2], 0, 0,       0,    0,     1};
    ZEL_LEGACY_GL(glMultMatrixd)(m);
    // Multiplied in last, so it acts on vertices first: the eye moves to the origin before the
    // axes are turned.
    ZEL_LEGACY_GL(glTranslated)(-eyeX, -eyeY, -eyeZ);
}

}  // extern "C"
