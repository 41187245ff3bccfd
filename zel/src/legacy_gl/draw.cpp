// The layer's ES programs and the draw of gathered vertices through them:
// the fixed-function fragment stages OpenGL 1.1 has and ES lacks (texture
// environment, alpha test) are a shader for each combination in use.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "entry_points.h"
#include "state.h"

namespace zel::legacy_gl {
namespace {

const char *const kVertexShader = R"(
in vec4 position;
in vec4 colour;
in vec4 texCoord;
uniform float pointSize;
out vec4 vColour;
out vec4 vTexCoord;
void main() {
    gl_Position = position;
    gl_PointSize = pointSize;
    vColour = colour;
    vTexCoord = texCoord;
}
)";

// A fragment shader for each combination of the fixed-function stages in
// use, made when a draw first needs it: one shader branching on uniforms
// for every mode costs every fragment its branches (software rasterisers
// feel it most). KIND 0: primitives, coloured by the texture environment
// ENV (-1 without texturing); 1: a pixel rectangle, a texel for each of its
// zoomed pixels; 2: a bitmap, the raster colour where a bit is set. Texel
// (i, j) of a rectangle covers the fragments whose centres lie in [origin +
// zoom * (i, j), origin + zoom * (i + 1, j + 1)), as glDrawPixels has it.
// SAMPLED: that texel is the one the nearest filter takes at the texture
// coordinates, which fall well inside it (drawRectangle): the fetch by
// position costs every fragment its arithmetic.
// ALPHA_FUNC is the alpha test's function less GL_NEVER, -1 without it.
const char *const kFragmentShader = R"(
precision highp float;
precision highp int;
in vec4 vColour;
in vec4 vTexCoord;
uniform sampler2D image;
uniform vec4 envColour;
uniform float alphaRef;  // in the colour buffer's steps, 0 to 255
uniform vec2 pixelOrigin;
uniform vec2 pixelZoom;
uniform ivec2 pixelSize;
out vec4 fragColour;

void main() {
    vec4 c = vColour;
#if KIND != 0
#if SAMPLED
    vec4 t = texture(image, vTexCoord.xy);
#else
    // The quad covers the block's fragments alone; the clamp only keeps a
    // rounding at its edges inside the block.
    ivec2 texel = ivec2(floor((gl_FragCoord.xy - pixelOrigin) / pixelZoom));
    vec4 t = texelFetch(image, clamp(texel, ivec2(0), pixelSize - 1), 0);
#endif
#if KIND == 1
    c = t;
#else
    if (t.a < 0.5) discard;
#endif
#elif ENV >= 0
    vec4 t = texture(image, vTexCoord.xy / vTexCoord.w);
#if HAS_ALPHA
    float at = t.a;
#else
    float at = 1.0;
#endif
#if ENV == 0  // GL_MODULATE
#if HAS_COLOUR
    c = vec4(c.rgb * t.rgb, c.a * at);
#else
    c.a *= at;
#endif
#elif ENV == 1  // GL_DECAL
    c.rgb = mix(c.rgb, t.rgb, at);
#elif ENV == 2  // GL_REPLACE
#if HAS_COLOUR
    c.rgb = t.rgb;
#endif
#if HAS_ALPHA
    c.a = t.a;
#endif
#else  // GL_BLEND
#if HAS_COLOUR
    c.rgb = mix(c.rgb, envColour.rgb, t.rgb);
#endif
    c.a *= at;
#endif
#endif
#if ALPHA_FUNC >= 0
    // In the colour buffer's eight bits, as the alpha reaches it.
    float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
#if ALPHA_FUNC == 0
    discard;
#elif ALPHA_FUNC == 1
    if (!(a < alphaRef)) discard;
#elif ALPHA_FUNC == 2
    if (!(a == alphaRef)) discard;
#elif ALPHA_FUNC == 3
    if (!(a <= alphaRef)) discard;
#elif ALPHA_FUNC == 4
    if (!(a > alphaRef)) discard;
#elif ALPHA_FUNC == 5
    if (!(a != alphaRef)) discard;
#elif ALPHA_FUNC == 6
    if (!(a >= alphaRef)) discard;
#endif
#endif
    fragColour = c;
}
)";

GLuint compile(GLenum type, const char *header, const char *source) {
    GLuint shader = ES(glCreateShader)(type);
    const char *const sources[] = {header, source};
    ES(glShaderSource)(shader, 2, sources, nullptr);
    ES(glCompileShader)(shader);
    GLint ok = GL_FALSE;
    ES(glGetShaderiv)(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        ES(glDeleteShader)(shader);
        return 0;
    }
    return shader;
}

int envIndex(GLenum mode) {
    switch (mode) {
        case GL_DECAL: return 1;
        case GL_REPLACE: return 2;
        case GL_BLEND: return 3;
        default: return 0;
    }
}

// The fragment stages a draw takes, as the shader's defines have them.
struct Variant {
    int kind = 0, env = -1, hasColour = 0, hasAlpha = 0, alphaFunc = -1, sampled = 0;
    uint32_t key() const {
        return uint32_t(kind) | uint32_t(env + 1) << 2 | uint32_t(hasColour) << 5 |
               uint32_t(hasAlpha) << 6 | uint32_t(alphaFunc + 1) << 7 | uint32_t(sampled) << 11;
    }
};

bool link(State &s, const Variant &v, Program &p) {
    char header[220];
    std::snprintf(header, sizeof header,
                  "#version 300 es\n#define KIND %d\n#define ENV %d\n#define HAS_COLOUR %d\n"
                  "#define HAS_ALPHA %d\n#define ALPHA_FUNC %d\n#define SAMPLED %d\n",
                  v.kind, v.env, v.hasColour, v.hasAlpha, v.alphaFunc, v.sampled);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, header, kFragmentShader);
    if (!fragment) return false;
    GLuint program = ES(glCreateProgram)();
    ES(glAttachShader)(program, s.vertexShader);
    ES(glAttachShader)(program, fragment);
    ES(glBindAttribLocation)(program, 0, "position");
    ES(glBindAttribLocation)(program, 1, "colour");
    ES(glBindAttribLocation)(program, 2, "texCoord");
    ES(glLinkProgram)(program);
    ES(glDetachShader)(program, s.vertexShader);
    ES(glDeleteShader)(fragment);
    GLint ok = GL_FALSE;
    ES(glGetProgramiv)(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ES(glDeleteProgram)(program);
        return false;
    }
    p.program = program;
    auto at = [program](const char *name) { return ES(glGetUniformLocation)(program, name); };
    p.envColour = at("envColour");
    p.alphaRef = at("alphaRef");
    p.pointSize = at("pointSize");
    p.pixelOrigin = at("pixelOrigin");
    p.pixelZoom = at("pixelZoom");
    p.pixelSize = at("pixelSize");
    // The sampler reads unit 0 from the start, as a new program's do.
    return true;
}

// The program for the variant, linked on its first use; nullptr when ES
// refuses it.
Program *programFor(State &s, const Variant &v) {
    const uint32_t key = v.key();
    auto found = s.programs.find(key);
    if (found != s.programs.end()) return &found->second;
    Program p;
    if (!link(s, v, p)) return nullptr;
    return &s.programs.emplace(key, p).first->second;
}

// Whether the values differ from those last sent, which become them.
template <typename T, size_t N>
bool changed(T (&sent)[N], const T *values) {
    if (std::equal(sent, sent + N, values)) return false;
    std::copy(values, values + N, sent);
    return true;
}

}  // namespace

bool makeProgram(State &s) {
    s.vertexShader = compile(GL_VERTEX_SHADER, "#version 300 es\n", kVertexShader);
    if (!s.vertexShader) return false;
    // The plainest variant, so that a context whose ES takes no shader of
    // the layer's is refused at once.
    if (!programFor(s, Variant{})) return false;

    ES(glGenVertexArrays)(1, &s.vertexArray);
    ES(glGenBuffers)(1, &s.vertexBuffer);
    // What the context has bound when the layer starts on it: from here on
    // the layer keeps it.
    GLint program = 0, vertexArray = 0, arrayBuffer = 0, activeTexture = 0, unpackBuffer = 0;
    ES(glGetIntegerv)(GL_CURRENT_PROGRAM, &program);
    ES(glGetIntegerv)(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    ES(glGetIntegerv)(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    ES(glGetIntegerv)(GL_ACTIVE_TEXTURE, &activeTexture);
    ES(glGetIntegerv)(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    ES(glGetIntegerv)(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &s.textureUnits);
    s.own = {GLuint(program), GLuint(vertexArray), GLuint(arrayBuffer)};
    s.es = s.own;
    s.activeTexture = GLenum(activeTexture);
    s.unpackBuffer = GLuint(unpackBuffer);
    s.ownObjects = program || vertexArray || arrayBuffer || activeTexture != GL_TEXTURE0;
    s.boundOnActiveUnit = activeTexture == GL_TEXTURE0;
    ES(glBindVertexArray)(s.vertexArray);
    ES(glBindBuffer)(GL_ARRAY_BUFFER, s.vertexBuffer);
    const auto stride = GLsizei(sizeof(Vertex));
    ES(glVertexAttribPointer)
    (0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(offsetof(Vertex, position)));
    ES(glVertexAttribPointer)
    (1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(offsetof(Vertex, colour)));
    ES(glVertexAttribPointer)
    (2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(offsetof(Vertex, texCoord)));
    for (GLuint i = 0; i < 3; ++i) ES(glEnableVertexAttribArray)(i);
    ES(glBindVertexArray)(GLuint(vertexArray));
    ES(glBindBuffer)(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    return true;
}

namespace {

void bindProgram(State &s, GLuint program) {
    if (s.es.program != program) ES(glUseProgram)(program);
    s.es.program = program;
}
void bindVertexArray(State &s, GLuint vertexArray) {
    if (s.es.vertexArray != vertexArray) ES(glBindVertexArray)(vertexArray);
    s.es.vertexArray = vertexArray;
}
void bindArrayBuffer(State &s, GLuint buffer) {
    if (s.es.arrayBuffer != buffer) ES(glBindBuffer)(GL_ARRAY_BUFFER, buffer);
    s.es.arrayBuffer = buffer;
}

// The program's bindings, back where the layer's draws left its own.
void restoreOwn(State &s) {
    bindProgram(s, s.own.program);
    bindVertexArray(s, s.own.vertexArray);
    bindArrayBuffer(s, s.own.arrayBuffer);
}

// For an ES call of the program's own: what the layer gathered is drawn
// first, and the program's bindings are ES's from now on.
State *ownCall() {
    State *s = current;
    if (!s) return nullptr;
    if (!s->inBegin) flushBatch(*s);
    s->ownObjects = true;
    restoreOwn(*s);
    programViewport(*s);
    return s;
}

}  // namespace

void programViewport(State &s) {
    if (!s.pixelViewport) return;
    const GLint *v = s.attributes.viewport;
    ES(glViewport)(v[0], v[1], v[2], v[3]);
    s.pixelViewport = false;
}

GLuint activeUnitTexture(State &s) {
    if (s.boundOnActiveUnit) return boundTexture(s).es;
    GLint texture = 0;
    ES(glGetIntegerv)(GL_TEXTURE_BINDING_2D, &texture);
    return GLuint(texture);
}

void destroyPrograms(State &s) {
    for (auto &made : s.programs) ES(glDeleteProgram)(made.second.program);
    s.programs.clear();
    if (s.vertexShader) ES(glDeleteShader)(s.vertexShader);
    s.vertexShader = 0;
}

void drawVertices(State &s, GLenum mode, const Vertex *vertices, size_t count, Kind kind,
                  const float pixelOrigin[2], const float pixelZoom[2], const GLint pixelSize[2],
                  bool sampled) {
    if (count == 0) return;
    const Attributes &a = s.attributes;
    Variant variant;
    variant.kind = int(kind);
    variant.sampled = kind != Kind::primitives && sampled;
    if (kind == Kind::primitives) {
        const Texture &t = boundTexture(s);
        // An incomplete texture, or none, leaves texturing off, as in
        // OpenGL; ES would sample black.
        if (a.enabled[kTexture2D] && t.complete()) {
            variant.env = envIndex(a.envMode);
            variant.hasColour = t.base != GL_ALPHA;
            variant.hasAlpha =
                t.base == GL_RGBA || t.base == GL_LUMINANCE_ALPHA || t.base == GL_ALPHA;
        }
    }
    // GL_ALWAYS passes every fragment: no test at all.
    if (a.enabled[kAlphaTest] && a.alphaFunc != GL_ALWAYS)
        variant.alphaFunc = int(a.alphaFunc - GL_NEVER);
    if (kind == Kind::primitives) programViewport(s);
    Program *p = programFor(s, variant);
    if (!p) {
        setError(s, GL_OUT_OF_MEMORY);
        return;
    }

    // The layer samples unit 0. Its texture is bound there unless the
    // program chose another unit; a pixel rectangle's is bound for the draw
    // alone.
    const bool otherUnit = s.activeTexture != GL_TEXTURE0;
    if (otherUnit) ES(glActiveTexture)(GL_TEXTURE0);
    GLuint unitTexture = 0;
    const bool rebind = kind != Kind::primitives || otherUnit;
    if (rebind) {
        if (otherUnit) {
            GLint bound = 0;
            ES(glGetIntegerv)(GL_TEXTURE_BINDING_2D, &bound);
            unitTexture = GLuint(bound);
        } else {
            unitTexture = activeUnitTexture(s);
        }
        ES(glBindTexture)
        (GL_TEXTURE_2D, kind == Kind::primitives ? boundTexture(s).es : s.pixelTexture);
    }

    bindProgram(s, p->program);
    bindVertexArray(s, s.vertexArray);
    bindArrayBuffer(s, s.vertexBuffer);
    ES(glBufferData)(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex)), vertices, GL_STREAM_DRAW);

    // Each program keeps its uniforms: only what changed since its last
    // draw is sent.
    if (mode == GL_POINTS && changed(p->sentPointSize, &a.pointSize))
        ES(glUniform1f)(p->pointSize, a.pointSize);
    if (variant.env == 3 && changed(p->sentEnvColour, a.envColour))
        ES(glUniform4fv)(p->envColour, 1, a.envColour);
    if (kind != Kind::primitives && !variant.sampled) {
        if (changed(p->sentPixelOrigin, pixelOrigin))
            ES(glUniform2fv)(p->pixelOrigin, 1, pixelOrigin);
        if (changed(p->sentPixelZoom, pixelZoom)) ES(glUniform2fv)(p->pixelZoom, 1, pixelZoom);
        if (changed(p->sentPixelSize, pixelSize)) ES(glUniform2iv)(p->pixelSize, 1, pixelSize);
    }
    if (variant.alphaFunc > 0) {
        const float ref = std::floor(a.alphaRef * 255.0f + 0.5f);
        if (changed(p->sentAlphaRef, &ref)) ES(glUniform1f)(p->alphaRef, ref);
    }
    ES(glDrawArrays)(mode, 0, GLsizei(count));

    if (s.ownObjects) restoreOwn(s);
    if (rebind) ES(glBindTexture)(GL_TEXTURE_2D, unitTexture);
    if (otherUnit) ES(glActiveTexture)(s.activeTexture);
}

void flushBatch(State &s) {
    if (s.batch.empty()) return;
    drawVertices(s, s.batchMode, s.batch.data(), s.batch.size(), Kind::primitives);
    s.batch.clear();
}

}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

// ES calls of the program's own that change what the layer keeps: passed
// on, and kept.
extern "C" {

void ZEL_LEGACY_GL(glUseProgram)(GLuint program) {
    if (State *s = ownCall()) s->own.program = s->es.program = program;
    ES(glUseProgram)(program);
}

void ZEL_LEGACY_GL(glBindVertexArray)(GLuint array) {
    if (State *s = ownCall()) s->own.vertexArray = s->es.vertexArray = array;
    ES(glBindVertexArray)(array);
}

void ZEL_LEGACY_GL(glBindBuffer)(GLenum target, GLuint buffer) {
    if (State *s = ownCall()) {
        if (target == GL_ARRAY_BUFFER) s->own.arrayBuffer = s->es.arrayBuffer = buffer;
        if (target == GL_PIXEL_UNPACK_BUFFER) s->unpackBuffer = buffer;
    }
    ES(glBindBuffer)(target, buffer);
}

void ZEL_LEGACY_GL(glDeleteBuffers)(GLsizei n, const GLuint *buffers) {
    if (State *s = ownCall(); s && buffers) {
        // Deleting a bound buffer unbinds it.
        for (GLsizei i = 0; i < n; ++i) {
            if (buffers[i] == 0) continue;
            if (s->own.arrayBuffer == buffers[i]) s->own.arrayBuffer = s->es.arrayBuffer = 0;
            if (s->unpackBuffer == buffers[i]) s->unpackBuffer = 0;
        }
    }
    ES(glDeleteBuffers)(n, buffers);
}

void ZEL_LEGACY_GL(glDeleteVertexArrays)(GLsizei n, const GLuint *arrays) {
    if (State *s = ownCall(); s && arrays) {
        for (GLsizei i = 0; i < n; ++i)
            if (arrays[i] != 0 && s->own.vertexArray == arrays[i])
                s->own.vertexArray = s->es.vertexArray = 0;
    }
    ES(glDeleteVertexArrays)(n, arrays);
}

void ZEL_LEGACY_GL(glActiveTexture)(GLenum texture) {
    if (State *s = ownCall()) {
        if (texture != s->activeTexture) s->boundOnActiveUnit = false;
        // A unit ES refuses leaves the active one as it was.
        if (texture >= GL_TEXTURE0 && texture - GL_TEXTURE0 < GLenum(s->textureUnits))
            s->activeTexture = texture;
    }
    ES(glActiveTexture)(texture);
}

// The vertex array's own state: the layer's must not take it.
void ZEL_LEGACY_GL(glEnableVertexAttribArray)(GLuint index) {
    ownCall();
    ES(glEnableVertexAttribArray)(index);
}

void ZEL_LEGACY_GL(glDisableVertexAttribArray)(GLuint index) {
    ownCall();
    ES(glDisableVertexAttribArray)(index);
}

void ZEL_LEGACY_GL(glVertexAttribPointer)(GLuint index, GLint size, GLenum type,
                                          GLboolean normalized, GLsizei stride,
                                          const void *pointer) {
    ownCall();
    ES(glVertexAttribPointer)(index, size, type, normalized, stride, pointer);
}

}  // extern "C"
