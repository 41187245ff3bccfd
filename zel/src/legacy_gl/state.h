// The layer's state of one context, and what its parts share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "es.h"
#include "legacy_gl.h"

namespace zel::legacy_gl {

// Column-major, as OpenGL keeps them.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
Matrix multiply(const Matrix &a, const Matrix &b);  // a * b
void transform(const Matrix &m, const float in[4], float out[4]);

// What immediate mode hands ES: clip coordinates, so that a matrix change
// between primitives leaves the batch whole.
struct Vertex {
    float position[4];
    float colour[4];
    float texCoord[4];
};

// The enables: those ES has are passed on, the rest are the layer's.
enum Capability : int {
    kDepthTest,
    kBlend,
    kCullFace,
    kScissorTest,
    kStencilTest,
    kDither,
    kPolygonOffsetFill,
    kTexture2D,
    kTexture1D,
    kAlphaTest,
    kLineSmooth,
    kPolygonSmooth,
    kPointSmooth,
    kLighting,
    kFog,
    kColorLogicOp,
    kNormalize,
    kColorMaterial,
    kLineStipple,
    kPolygonStipple,
    kTextureGenS,
    kTextureGenT,
    kLight0,
    kClipPlane0 = kLight0 + 8,
    kCapabilityCount = kClipPlane0 + 6
};
struct CapabilityInfo {
    GLenum cap;
    bool es;  // ES has it: enabling is passed on
    bool initial;
    GLbitfield group;  // the attribute group that holds it beside GL_ENABLE_BIT
};
extern const CapabilityInfo (&kCapabilities)[kCapabilityCount];
int capabilityIndex(GLenum cap);  // -1 when unknown

struct PixelStore {
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    bool swapBytes = false, lsbFirst = false;
};

struct PixelMode {
    float scale[4] = {1, 1, 1, 1};
    float bias[4] = {0, 0, 0, 0};
    float depthScale = 1, depthBias = 0;
    bool mapColour = false;
    float zoomX = 1, zoomY = 1;
    GLenum readBuffer = GL_BACK;
    bool identity() const {
        return scale[0] == 1 && scale[1] == 1 && scale[2] == 1 && scale[3] == 1 && bias[0] == 0 &&
               bias[1] == 0 && bias[2] == 0 && bias[3] == 0;
    }
};

// What a block of pixels the layer draws was made from: its bytes in
// `format` (RGBA for blocks already unpacked), its size and the transfer
// that made them RGBA. A block drawn again is known by these and its bytes
// before any work on it.
struct PixelSource {
    GLenum format = 0;  // 0: none
    GLsizei width = 0, height = 0;
    float scale[4] = {1, 1, 1, 1};
    float bias[4] = {0, 0, 0, 0};
    bool operator==(const PixelSource &o) const {
        return format == o.format && width == o.width && height == o.height &&
               std::equal(scale, scale + 4, o.scale) && std::equal(bias, bias + 4, o.bias);
    }
};

// The state glPushAttrib saves, in its groups.
struct Attributes {
    // GL_CURRENT_BIT
    float colour[4] = {1, 1, 1, 1};
    float texCoord[4] = {0, 0, 0, 1};
    float normal[3] = {0, 0, 1};
    float rasterPosition[4] = {0, 0, 0, 1};
    float rasterColour[4] = {1, 1, 1, 1};
    float rasterTexCoord[4] = {0, 0, 0, 1};
    float rasterDistance = 0;
    bool rasterValid = true;
    // GL_ENABLE_BIT (and each capability's own group)
    std::array<bool, kCapabilityCount> enabled{};
    // GL_COLOR_BUFFER_BIT
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendEquation = GL_FUNC_ADD;
    float clearColour[4] = {0, 0, 0, 0};
    bool colourMask[4] = {true, true, true, true};
    GLenum drawBuffer = GL_BACK;
    // GL_DEPTH_BUFFER_BIT
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    double clearDepth = 1;
    // GL_VIEWPORT_BIT
    GLint viewport[4] = {0, 0, 0, 0};
    double depthRange[2] = {0, 1};
    // GL_SCISSOR_BIT
    GLint scissor[4] = {0, 0, 0, 0};
    // GL_LIGHTING_BIT
    GLenum shadeModel = GL_SMOOTH;
    // GL_POLYGON_BIT
    GLenum cullFace = GL_BACK, frontFace = GL_CCW;
    // GL_POINT_BIT, GL_LINE_BIT
    float pointSize = 1, lineWidth = 1;
    // GL_TEXTURE_BIT
    GLuint texture2D = 0;
    GLenum envMode = GL_MODULATE;
    float envColour[4] = {0, 0, 0, 0};
    // GL_TRANSFORM_BIT
    GLenum matrixMode = GL_MODELVIEW;
    // GL_HINT_BIT
    GLenum hints[5] = {GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE};
    // GL_PIXEL_MODE_BIT
    PixelMode pixel;
};

// A texture as the program names it, and its ES texture.
struct Texture {
    GLuint es = 0;
    GLenum base = GL_RGBA;  // the internal format's base: what texturing takes of it
    GLsizei width = 0, height = 0;
    uint32_t levels = 0;  // a bit for each level given an image
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    bool complete() const;
};

struct AttribEntry {
    GLbitfield mask;
    Attributes saved;
};
struct ClientAttribEntry {
    GLbitfield mask;
    PixelStore pack, unpack;
};

constexpr size_t kMaxModelviewDepth = 32, kMaxProjectionDepth = 32, kMaxTextureDepth = 10;
constexpr size_t kMaxAttribDepth = 16, kMaxClientAttribDepth = 16;

// How the fragment shader takes its colour.
enum class Kind : GLint { primitives = 0, pixels = 1, bitmap = 2 };

// One of the layer's programs: a fragment shader made for a combination of
// the fixed-function stages (draw.cpp), its uniforms, and the values it was
// last given (NaN for none yet: a uniform is sent only when it changes).
struct Program {
    GLuint program = 0;
    GLint envColour = -1, alphaRef = -1, pointSize = -1, pixelOrigin = -1, pixelZoom = -1,
          pixelSize = -1;
    float sentPointSize[1] = {NAN}, sentEnvColour[4] = {NAN, NAN, NAN, NAN},
          sentAlphaRef[1] = {NAN}, sentPixelOrigin[2] = {NAN, NAN}, sentPixelZoom[2] = {NAN, NAN};
    GLint sentPixelSize[2] = {-1, -1};
};

// The ES bindings the layer's draws change.
struct Bindings {
    GLuint program = 0, vertexArray = 0, arrayBuffer = 0;
};

struct State {
    Attributes attributes;
    std::vector<Matrix> modelview{Matrix()}, projection{Matrix()}, textureMatrix{Matrix()};
    Matrix clipMatrix;  // projection * modelview, kept current
    bool textureIdentity = true;

    bool inBegin = false;
    GLenum beginMode = 0;
    std::vector<Vertex> primitive;  // the vertices since glBegin
    std::vector<Vertex> batch;      // assembled primitives not yet drawn
    GLenum batchMode = GL_TRIANGLES;

    GLenum error = GL_NO_ERROR;
    std::vector<AttribEntry> attribStack;
    std::vector<ClientAttribEntry> clientAttribStack;
    PixelStore pack, unpack;

    std::unordered_map<GLuint, Texture> textures;  // the program's names; 0 included
    GLuint nextTextureName = 1;

    std::unordered_map<uint32_t, Program> programs;  // by their combination
    GLuint vertexShader = 0;                         // the one all programs share
    GLuint vertexArray = 0, vertexBuffer = 0;
    // The layer owns its context's ES state, so it keeps the bindings rather
    // than asking ES on every draw: as ES has them now, and as the program
    // last set them through the layer's entry points (draw.cpp). Until a
    // program binds objects of its own, the layer's stay bound between its
    // draws; from then on each draw sets the program's back.
    Bindings es, own;
    bool ownObjects = false;
    GLenum activeTexture = GL_TEXTURE0;  // the program's
    GLuint unpackBuffer = 0;             // the program's GL_PIXEL_UNPACK_BUFFER
    GLint textureUnits = 8;
    // Whether the active unit holds the bound texture's ES texture, as it
    // does unless the program changed units since the layer last bound it.
    bool boundOnActiveUnit = true;
    // Whether ES has the whole surface's viewport the pixel rectangles are
    // drawn in, rather than the program's.
    bool pixelViewport = false;
    // Pixel rectangles go round these in turn: an upload into a texture the
    // frame still draws with waits for that drawing.
    static constexpr int kPixelTextures = 8;
    GLuint pixelTextures[kPixelTextures] = {};
    GLsizei pixelTextureSizes[kPixelTextures][2] = {};
    // The block each holds now, by what it was made from (PixelSource).
    PixelSource pixelTextureSources[kPixelTextures];
    // And by the library's key for it, where the library drew it
    // (nextPixelsKnownAs): 0 for none, with where its rows were.
    struct PixelKey {
        uint64_t key = 0;
        const uint8_t *base = nullptr;
        size_t stride = 0;
    };
    PixelKey pixelTextureKeys[kPixelTextures];
    // The key the next glDrawPixels of these pixels is known by.
    uint64_t nextPixelsKey = 0;
    const void *nextPixelsAt = nullptr;
    std::vector<uint8_t> pixelTextureBlocks[kPixelTextures];
    int nextPixelTexture = 0;
    int pixelTurn = 0;        // the one last uploaded into or found
    GLuint pixelTexture = 0;  // and its ES name
    GLint maxViewport[2] = {4096, 4096};
    GLint maxTextureSize = 2048;
    std::string version;
};

// Per thread, as a current GL context is.
extern thread_local State *current;

void setError(State &s, GLenum error);  // keeps the first until read

// Runs an entry point's work: no exception may leave the C interface, and
// memory running out is OpenGL's GL_OUT_OF_MEMORY.
template <typename Work>
void guarded(Work &&work) {
    try {
        work();
    } catch (const std::exception &) {
        if (current) setError(*current, GL_OUT_OF_MEMORY);
    }
}

// The bytes of a block of width x height RGBA pixels; false, with
// GL_OUT_OF_MEMORY, when they would not fit in memory's addresses.
bool rgbaBytes(State &s, GLsizei width, GLsizei height, size_t &bytes);

// A batch is drawn once it holds this many vertices, so that a frame of
// immediate mode without a state change does not grow it without end.
constexpr size_t kBatchLimit = 1 << 16;
// Calls that OpenGL refuses between glBegin and glEnd: sets the error.
bool outsideBegin(State &s);
void flushBatch(State &s);
// Draws the batch's or a pixel rectangle's vertices with the layer's
// program, the fragment stages set from the state; restores the ES
// bindings of the program's own. `sampled`: the rectangle's texels are
// taken by the vertices' texture coordinates rather than fetched by each
// fragment's position, origin and zoom (drawRectangle says when).
void drawVertices(State &s, GLenum mode, const Vertex *vertices, size_t count, Kind kind,
                  const float pixelOrigin[2] = nullptr, const float pixelZoom[2] = nullptr,
                  const GLint pixelSize[2] = nullptr, bool sampled = false);
void updateClipMatrix(State &s);
Texture &boundTexture(State &s);
// ES calls that mirror the state a: all of it at creation (was null), what
// differs from was after glPopAttrib.
void applyEsState(State &s, const Attributes &a, const Attributes *was);
// The vertex shader, the plainest program, the vertex array and buffer;
// false when ES takes none of them.
bool makeProgram(State &s);
void destroyPrograms(State &s);
// The program's ES texture on the active unit, to bind again after the
// layer's own: kept, or asked of ES when the program changed units.
GLuint activeUnitTexture(State &s);
// The program's viewport in ES again after pixel rectangles.
void programViewport(State &s);

// Pixel rectangles: unpacks a client block in format/type with the unpack
// state and the pixel transfer into RGBA bytes, bottom row first. false
// with the GL error set for formats it does not take.
bool validPixelFormat(GLenum format);
int componentsOf(GLenum format);
bool unpackRgba(State &s, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void *pixels, std::vector<uint8_t> &rgba, bool transfer);

}  // namespace zel::legacy_gl
