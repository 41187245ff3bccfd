// The layer's one ES program and the draw of gathered vertices through it:
// the fixed-function fragment stages OpenGL 1.1 has and ES lacks (texture
// environment, alpha test) are its uniforms.
#include <cmath>
#include <cstddef>

#include "state.h"

namespace zel::legacy_gl {
namespace {

const char *const kVertexShader = R"(#version 300 es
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

// kind 0: primitives, coloured by the texture environment; 1: a pixel
// rectangle, a texel for each of its zoomed pixels; 2: a bitmap, the raster
// colour where a bit is set. Texel (i, j) of a rectangle covers the
// fragments whose centres lie in [origin + zoom * (i, j), origin + zoom *
// (i + 1, j + 1)), as glDrawPixels has it.
const char *const kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
in vec4 vColour;
in vec4 vTexCoord;
uniform sampler2D image;
uniform bool texturing;
uniform int envMode;
uniform vec4 envColour;
uniform bvec2 textureHas;
uniform int kind;
uniform bool alphaTest;
uniform int alphaFunc;
uniform float alphaRef;  // in the colour buffer's steps, 0 to 255
uniform vec2 pixelOrigin;
uniform vec2 pixelZoom;
uniform ivec2 pixelSize;
out vec4 fragColour;

// In the colour buffer's eight bits, as the alpha reaches it.
bool passes(float alpha) {
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    if (alphaFunc == 0) return false;
    if (alphaFunc == 1) return a < alphaRef;
    if (alphaFunc == 2) return a == alphaRef;
    if (alphaFunc == 3) return a <= alphaRef;
    if (alphaFunc == 4) return a > alphaRef;
    if (alphaFunc == 5) return a != alphaRef;
    if (alphaFunc == 6) return a >= alphaRef;
    return true;
}

void main() {
    vec4 c = vColour;
    if (kind != 0) {
        ivec2 texel = ivec2(floor((gl_FragCoord.xy - pixelOrigin) / pixelZoom));
        if (any(lessThan(texel, ivec2(0))) || any(greaterThanEqual(texel, pixelSize))) discard;
        vec4 t = texelFetch(image, texel, 0);
        if (kind == 1) {
            c = t;
        } else if (t.a < 0.5) {
            discard;
        }
    } else if (texturing) {
        vec4 t = texture(image, vTexCoord.xy / vTexCoord.w);
        float at = textureHas.y ? t.a : 1.0;
        if (envMode == 0) {  // GL_MODULATE
            c = vec4(textureHas.x ? c.rgb * t.rgb : c.rgb, c.a * at);
        } else if (envMode == 1) {  // GL_DECAL
            c = vec4(mix(c.rgb, t.rgb, at), c.a);
        } else if (envMode == 2) {  // GL_REPLACE
            c = vec4(textureHas.x ? t.rgb : c.rgb, textureHas.y ? t.a : c.a);
        } else {  // GL_BLEND
            c = vec4(textureHas.x ? mix(c.rgb, envColour.rgb, t.rgb) : c.rgb, c.a * at);
        }
    }
    if (alphaTest && !passes(c.a)) discard;
    fragColour = c;
}
)";

GLuint compile(GLenum type, const char *source) {
    GLuint shader = ES(glCreateShader)(type);
    ES(glShaderSource)(shader, 1, &source, nullptr);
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

}  // namespace

bool makeProgram(State &s) {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex) ES(glDeleteShader)(vertex);
        if (fragment) ES(glDeleteShader)(fragment);
        return false;
    }
    GLuint program = ES(glCreateProgram)();
    ES(glAttachShader)(program, vertex);
    ES(glAttachShader)(program, fragment);
    ES(glBindAttribLocation)(program, 0, "position");
    ES(glBindAttribLocation)(program, 1, "colour");
    ES(glBindAttribLocation)(program, 2, "texCoord");
    ES(glLinkProgram)(program);
    ES(glDeleteShader)(vertex);
    ES(glDeleteShader)(fragment);
    GLint ok = GL_FALSE;
    ES(glGetProgramiv)(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ES(glDeleteProgram)(program);
        return false;
    }
    Program &p = s.shader;
    p.program = program;
    auto at = [program](const char *name) { return ES(glGetUniformLocation)(program, name); };
    p.texturing = at("texturing");
    p.envMode = at("envMode");
    p.envColour = at("envColour");
    p.textureHas = at("textureHas");
    p.kind = at("kind");
    p.alphaTest = at("alphaTest");
    p.alphaFunc = at("alphaFunc");
    p.alphaRef = at("alphaRef");
    p.pointSize = at("pointSize");
    p.sampler = at("image");
    p.pixelOrigin = at("pixelOrigin");
    p.pixelZoom = at("pixelZoom");
    p.pixelSize = at("pixelSize");

    ES(glGenVertexArrays)(1, &s.vertexArray);
    ES(glGenBuffers)(1, &s.vertexBuffer);
    GLint vertexArray = 0, arrayBuffer = 0;
    ES(glGetIntegerv)(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    ES(glGetIntegerv)(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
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

void drawVertices(State &s, GLenum mode, const Vertex *vertices, size_t count, Kind kind,
                  const float pixelOrigin[2], const float pixelZoom[2], const GLint pixelSize[2]) {
    if (count == 0) return;
    const Attributes &a = s.attributes;
    const Program &p = s.shader;
    GLint program = 0, vertexArray = 0, arrayBuffer = 0, activeTexture = 0, unitTexture = 0;
    ES(glGetIntegerv)(GL_CURRENT_PROGRAM, &program);
    ES(glGetIntegerv)(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    ES(glGetIntegerv)(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    ES(glGetIntegerv)(GL_ACTIVE_TEXTURE, &activeTexture);
    // The layer samples unit 0. Its texture is bound there unless the
    // program chose another unit since; a pixel rectangle's is bound for
    // the draw alone.
    if (activeTexture != GL_TEXTURE0) ES(glActiveTexture)(GL_TEXTURE0);
    const GLuint texture = kind == Kind::primitives ? boundTexture(s).es : s.pixelTexture;
    const bool rebind = kind != Kind::primitives || activeTexture != GL_TEXTURE0;
    if (rebind) {
        ES(glGetIntegerv)(GL_TEXTURE_BINDING_2D, &unitTexture);
        ES(glBindTexture)(GL_TEXTURE_2D, texture);
    }

    ES(glUseProgram)(p.program);
    ES(glBindVertexArray)(s.vertexArray);
    ES(glBindBuffer)(GL_ARRAY_BUFFER, s.vertexBuffer);
    ES(glBufferData)(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex)), vertices, GL_STREAM_DRAW);

    ES(glUniform1i)(p.sampler, 0);
    ES(glUniform1i)(p.kind, GLint(kind));
    ES(glUniform1f)(p.pointSize, a.pointSize);
    if (kind == Kind::primitives) {
        const Texture &t = boundTexture(s);
        // An incomplete texture, or none, leaves texturing off, as in
        // OpenGL; ES would sample black.
        bool texturing = a.enabled[kTexture2D] && t.complete();
        ES(glUniform1i)(p.texturing, texturing);
        if (texturing) {
            ES(glUniform1i)(p.envMode, envIndex(a.envMode));
            ES(glUniform4fv)(p.envColour, 1, a.envColour);
            bool colour = t.base != GL_ALPHA,
                 alpha = t.base == GL_RGBA || t.base == GL_LUMINANCE_ALPHA || t.base == GL_ALPHA;
            ES(glUniform2i)(p.textureHas, colour, alpha);
        }
    } else {
        ES(glUniform2fv)(p.pixelOrigin, 1, pixelOrigin);
        ES(glUniform2fv)(p.pixelZoom, 1, pixelZoom);
        ES(glUniform2iv)(p.pixelSize, 1, pixelSize);
    }
    ES(glUniform1i)(p.alphaTest, a.enabled[kAlphaTest]);
    if (a.enabled[kAlphaTest]) {
        ES(glUniform1i)(p.alphaFunc, GLint(a.alphaFunc - GL_NEVER));
        ES(glUniform1f)(p.alphaRef, std::floor(a.alphaRef * 255.0f + 0.5f));
    }
    ES(glDrawArrays)(mode, 0, GLsizei(count));

    ES(glUseProgram)(GLuint(program));
    ES(glBindVertexArray)(GLuint(vertexArray));
    ES(glBindBuffer)(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (rebind) ES(glBindTexture)(GL_TEXTURE_2D, GLuint(unitTexture));
    if (activeTexture != GL_TEXTURE0) ES(glActiveTexture)(GLenum(activeTexture));
}

void flushBatch(State &s) {
    if (s.batch.empty()) return;
    drawVertices(s, s.batchMode, s.batch.data(), s.batch.size(), Kind::primitives);
    s.batch.clear();
}

}  // namespace zel::legacy_gl
