// The layer's states and their switch, the enables, errors, queries, the
// attribute stacks, and the calls ES has as they are (mirrored for the
// queries and the stacks).
#include "state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "entry_points.h"

namespace zel::legacy_gl {

// Keeps a copy of the program's OpenGL state beside ES's own, answers queries from that copy and
// saves and restores parts of it for the attribute stacks. A call finds its State through this
// pointer, which is separate for each thread and null until makeCurrent; with null the entry
// points do no work. A setter that affects drawing first draws the gathered batch, then checks its
// arguments, then stores the value and passes it to ES if ES has such a state. That order matters,
// since vertices already gathered must be drawn under the old values.
thread_local State *current = nullptr;

// Each row gives the name, whether ES is told of it, its value in a new state, and the attribute
// group that saves it. A row's position is also its index in Attributes::enabled, which other code
// reads through constants such as kCullFace, so a row can't be moved without its constant.
constexpr CapabilityInfo kCapabilityTable[] = {
    {GL_DEPTH_TEST, true, false, GL_DEPTH_BUFFER_BIT},
    {GL_BLEND, true, false, GL_COLOR_BUFFER_BIT},
    {GL_CULL_FACE, true, false, GL_POLYGON_BIT},
    {GL_SCISSOR_TEST, true, false, GL_SCISSOR_BIT},
    {GL_STENCIL_TEST, true, false, GL_STENCIL_BUFFER_BIT},
    {GL_DITHER, true, true, GL_COLOR_BUFFER_BIT},
    {GL_POLYGON_OFFSET_FILL, true, false, GL_POLYGON_BIT},
    {GL_TEXTURE_2D, false, false, GL_TEXTURE_BIT},
    {GL_TEXTURE_1D, false, false, GL_TEXTURE_BIT},
    {GL_ALPHA_TEST, false, false, GL_COLOR_BUFFER_BIT},
    {GL_LINE_SMOOTH, false, false, GL_LINE_BIT},
    {GL_POLYGON_SMOOTH, false, false, GL_POLYGON_BIT},
    {GL_POINT_SMOOTH, false, false, GL_POINT_BIT},
    {GL_LIGHTING, false, false, GL_LIGHTING_BIT},
    {GL_FOG, false, false, GL_FOG_BIT},
    {GL_COLOR_LOGIC_OP, false, false, GL_COLOR_BUFFER_BIT},
    {GL_NORMALIZE, false, false, GL_TRANSFORM_BIT},
    {GL_COLOR_MATERIAL, false, false, GL_LIGHTING_BIT},
    {GL_LINE_STIPPLE, false, false, GL_LINE_BIT},
    {GL_POLYGON_STIPPLE, false, false, GL_POLYGON_BIT},
    {GL_TEXTURE_GEN_S, false, false, GL_TEXTURE_BIT},
    {GL_TEXTURE_GEN_T, false, false, GL_TEXTURE_BIT},
    {0x4000, false, false, GL_LIGHTING_BIT},  // GL_LIGHT0 to GL_LIGHT7
    {0x4001, false, false, GL_LIGHTING_BIT},
    {0x4002, false, false, GL_LIGHTING_BIT},
    {0x4003, false, false, GL_LIGHTING_BIT},
    {0x4004, false, false, GL_LIGHTING_BIT},
    {0x4005, false, false, GL_LIGHTING_BIT},
    {0x4006, false, false, GL_LIGHTING_BIT},
    {0x4007, false, false, GL_LIGHTING_BIT},
    {0x3000, false, false, GL_TRANSFORM_BIT},  // GL_CLIP_PLANE0 to GL_CLIP_PLANE5
    {0x3001, false, false, GL_TRANSFORM_BIT},
    {0x3002, false, false, GL_TRANSFORM_BIT},
    {0x3003, false, false, GL_TRANSFORM_BIT},
    {0x3004, false, false, GL_TRANSFORM_BIT},
    {0x3005, false, false, GL_TRANSFORM_BIT},
};
// This checks the number of rows only. Two rows swapped would still compile, and each flag would
// then be read as the other's.
static_assert(std::size(kCapabilityTable) == kCapabilityCount, "a row for each capability");
const CapabilityInfo (&kCapabilities)[kCapabilityCount] = kCapabilityTable;

// Gives the row of a capability, which serves for both kCapabilities and Attributes::enabled, or
// -1 for a name the table lacks. setCapability and glIsEnabled turn -1 into GL_INVALID_ENUM, while
// query takes it to mean that the name is something else.
int capabilityIndex(GLenum cap) {
    for (int i = 0; i < kCapabilityCount; ++i)
        if (kCapabilities[i].cap == cap) return i;
    return -1;
}

// The first error stays until glGetError takes it, and later ones are dropped meanwhile. A
// GL_INVALID_ENUM followed by a GL_INVALID_VALUE is therefore reported as GL_INVALID_ENUM.
void setError(State &s, GLenum error) {
    if (s.error == GL_NO_ERROR) s.error = error;
}

// Gives the size of a block at four bytes a pixel, so 1920 by 1080 gives 8294400. A negative side
// counts as 0. When the block is too large, GL_OUT_OF_MEMORY is set, bytes is left as it was and
// the caller must stop before allocating.
bool rgbaBytes(State &s, GLsizei width, GLsizei height, size_t &bytes) {
    // The sides are widened before they are multiplied. Even two sides of 2147483647, times 4,
    // stay just below 2 to the 64th, so the product can't wrap round to a small size that would
    // pass the limit.
    const uint64_t wanted = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4;
    // Beyond a terabyte no machine holds the block; past half the address
    // space its size would not even be a size.
    const uint64_t limit = std::min<uint64_t>(uint64_t(SIZE_MAX / 2), uint64_t(1) << 40);
    if (wanted > limit) {
        setError(s, GL_OUT_OF_MEMORY);
        return false;
    }
    bytes = size_t(wanted);
    return true;
}

// The guard of calls that aren't allowed between glBegin and glEnd. It does more than test: inside
// a pair it also records GL_INVALID_OPERATION, so code that only wants to know should read inBegin
// itself, as flush does.
bool outsideBegin(State &s) {
    if (!s.inBegin) return true;
    setError(s, GL_INVALID_OPERATION);
    return false;
}

// Looks the texture up by the name in s.attributes, so it follows whatever binding is stored there
// at that moment. An entry may have no ES texture yet, its es being 0, and applyEsState makes one
// before binding.
Texture &boundTexture(State &s) {
    return s.textures[s.attributes.texture2D];
}

// Whether the texture has the images its minifying filter needs. Bit i of levels stands for level
// i; level 0 is needed in any case, and the filters other than GL_NEAREST and GL_LINEAR need the
// whole chain down to 1 by 1.
bool Texture::complete() const {
    if (!(levels & 1u) || width < 1 || height < 1) return false;
    if (minFilter == GL_NEAREST || minFilter == GL_LINEAR) return true;
    int needed = 1;
    // Counts the levels by halving the larger side. For 8 by 2 the sizes 8, 4 and 2 each add one
    // to the first, so needed is 4 and want is binary 1111, levels 0 to 3. A side of 5 goes 5, 2,
    // 1 and needs 3.
    for (GLsizei size = std::max(width, height); size > 1; size /= 2) ++needed;
    // Shifting a 32-bit value by 32 is undefined in C++, so that case takes the full mask
    // directly.
    uint32_t want = needed >= 32 ? ~0u : (1u << needed) - 1u;
    return (levels & want) == want;
}

// Brings ES from the state in was to the state in a. With a null was everything is sent, as for a
// new state whose ES values aren't known to match. Otherwise was must be what ES now holds, since
// a field that is equal in both is skipped and a wrong was would leave ES out of step.
void applyEsState(State &s, const Attributes &a, const Attributes *was) {
    // Only what differs: each ES call makes the driver check its state
    // again at the next draw.
    for (int i = 0; i < kCapabilityCount; ++i) {
        // Capabilities that ES lacks, such as GL_ALPHA_TEST, are skipped even when they differ:
        // their flag in Attributes is all there is to restore.
        if (!kCapabilities[i].es || (was && was->enabled[i] == a.enabled[i])) continue;
        if (a.enabled[i])
            ES(glEnable)(kCapabilities[i].cap);
        else
            ES(glDisable)(kCapabilities[i].cap);
    }
    // Compares whole arrays by value; a plain == on two arrays would compare their addresses and
    // find them different each time. Both must have the same length, as the end is taken from x
    // alone.
    auto same = [](const auto &x, const auto &y) {
        return std::equal(std::begin(x), std::end(x), std::begin(y));
    };
    if (!was || was->blendSrc != a.blendSrc || was->blendDst != a.blendDst)
        ES(glBlendFunc)(a.blendSrc, a.blendDst);
    if (!was || was->blendEquation != a.blendEquation) ES(glBlendEquation)(a.blendEquation);
    if (!was || !same(was->clearColour, a.clearColour))
        ES(glClearColor)(a.clearColour[0], a.clearColour[1], a.clearColour[2], a.clearColour[3]);
    if (!was || !same(was->colourMask, a.colourMask))
        ES(glColorMask)(a.colourMask[0], a.colourMask[1], a.colourMask[2], a.colourMask[3]);
    if (!was || was->depthFunc != a.depthFunc) ES(glDepthFunc)(a.depthFunc);
    if (!was || was->depthMask != a.depthMask) ES(glDepthMask)(a.depthMask);
    if (!was || was->clearDepth != a.clearDepth) ES(glClearDepthf)(GLfloat(a.clearDepth));
    // While pixelViewport is set, ES has the surface-wide viewport of drawRectangle and not the
    // program's. Sending the program's viewport ends that, so the flag is cleared with it. If the
    // viewport hasn't changed, neither is touched and the flag still tells the truth.
    if (!was || !same(was->viewport, a.viewport)) {
        ES(glViewport)(a.viewport[0], a.viewport[1], a.viewport[2], a.viewport[3]);
        s.pixelViewport = false;
    }
    if (!was || !same(was->depthRange, a.depthRange))
        ES(glDepthRangef)(GLfloat(a.depthRange[0]), GLfloat(a.depthRange[1]));
    if (!was || !same(was->scissor, a.scissor))
        ES(glScissor)(a.scissor[0], a.scissor[1], a.scissor[2], a.scissor[3]);
    if (!was || was->cullFace != a.cullFace) ES(glCullFace)(a.cullFace);
    if (!was || was->frontFace != a.frontFace) ES(glFrontFace)(a.frontFace);
    if (!was || was->lineWidth != a.lineWidth) ES(glLineWidth)(a.lineWidth);
    if (!was || was->texture2D != a.texture2D) {
        // The texture is found through s.attributes and not through a, so the restored attributes
        // must already be in s when this is called. glPopAttrib copies them first for that reason.
        Texture &t = boundTexture(s);
        // A name deleted since it was saved binds anew, as in OpenGL.
        if (!t.es) ES(glGenTextures)(1, &t.es);
        ES(glBindTexture)(GL_TEXTURE_2D, t.es);
        s.boundOnActiveUnit = true;
    }
}

// Needs a current ES context, as it makes programs and textures and reads limits from it. It
// returns null when memory or the programs fail, after undoing what was made. The new state isn't
// made current; that is left to makeCurrent.
State *createState() {
    auto *s = new (std::nothrow) State;
    if (!s) return nullptr;
    // The programs come first because they can fail: at this point no texture has been made, so
    // there is nothing but the programs and the State to undo.
    if (!makeProgram(*s)) {
        destroyPrograms(*s);
        delete s;
        return nullptr;
    }
    Attributes &a = s->attributes;
    for (int i = 0; i < kCapabilityCount; ++i) a.enabled[i] = kCapabilities[i].initial;
    // The viewport and scissor box start as the surface's size.
    ES(glGetIntegerv)(GL_VIEWPORT, a.viewport);
    // The scissor box takes the viewport just read from ES, so this must come after that query and
    // before applyEsState, which sends both back.
    std::copy(a.viewport, a.viewport + 4, a.scissor);
    ES(glGetIntegerv)(GL_MAX_VIEWPORT_DIMS, s->maxViewport);
    ES(glGetIntegerv)(GL_MAX_TEXTURE_SIZE, &s->maxTextureSize);
    // Texture 0 is a texture in OpenGL 1.1, with an image of its own.
    ES(glGenTextures)(1, &s->textures[0].es);
    ES(glGenTextures)(State::kPixelTextures, s->pixelTextures);
    // With no earlier state to compare, each value is sent, so ES and the copy agree from here on.
    // Later calls rely on that agreement when they skip a value that hasn't changed.
    applyEsState(*s, a, nullptr);
    // The layer unpacks and packs every block itself.
    ES(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    ES(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
    // glGetString can return null, and building a string from a null pointer is undefined, hence
    // the fallback text.
    const char *es = reinterpret_cast<const char *>(ES(glGetString)(GL_VERSION));
    s->version = std::string("1.1 Zel legacy GL on ") + (es ? es : "OpenGL ES");
    return s;
}

// The ES context that owns these objects must be current, or the deletes would reach another
// context's names. Null is accepted. Only the calling thread's pointer is cleared, so the state
// must not be current on another thread.
void destroyState(State *s) {
    if (!s) return;
    if (current == s) current = nullptr;
    for (auto &named : s->textures)
        if (named.second.es) ES(glDeleteTextures)(1, &named.second.es);
    // ES ignores the name 0 in its delete calls, so the names deleted here and below need no test
    // for objects that were never made.
    ES(glDeleteTextures)(State::kPixelTextures, s->pixelTextures);
    ES(glDeleteBuffers)(1, &s->vertexBuffer);
    ES(glDeleteVertexArrays)(1, &s->vertexArray);
    destroyPrograms(*s);
    delete s;
}

// Switches the pointer for this thread only and leaves ES alone. It doesn't draw the batch of the
// state that was current, which stays in that state; flush draws it if called before the switch.
// Null leaves the thread without a state.
void makeCurrent(State *s) {
    current = s;
}
State *currentState() {
    return current;
}
// Draws what is gathered so far, for callers outside the GL entry points. Between glBegin and
// glEnd it does nothing, as the primitive is unfinished, and unlike outsideBegin it leaves no
// error for the program to find.
void flush() {
    if (current && !current->inBegin) flushBatch(*current);
}

namespace {

// A query the layer answers: up to 16 values, and how glGetIntegerv
// converts them.
enum class Conversion { number, colour, boolean };
// Values are held as doubles, which hold every 32-bit integer and float exactly, so one answer
// serves all four glGet calls. Sixteen is the size of a matrix, the longest answer. Only the first
// count values are set, and add doesn't check for room.
struct Answer {
    double values[16];
    int count = 0;
    Conversion conversion = Conversion::number;
    template <typename T>
    void add(const T *v, int n) {
        for (int i = 0; i < n; ++i) values[count++] = double(v[i]);
    }
    void add(double v) { values[count++] = v; }
};

// The place of a hint in Attributes::hints, or -1 for a target kept elsewhere. copyAttributes
// copies five hints, so a sixth needs that count and the array changed too.
int hintIndex(GLenum target) {
    switch (target) {
        case GL_PERSPECTIVE_CORRECTION_HINT: return 0;
        case GL_POINT_SMOOTH_HINT: return 1;
        case GL_LINE_SMOOTH_HINT: return 2;
        case GL_POLYGON_SMOOTH_HINT: return 3;
        case GL_FOG_HINT: return 4;
        default: return -1;
    }
}

// Fills r and returns true for a name the layer keeps; false leaves r empty, and the glGet calls
// then ask ES. Capabilities and hints are tried first because glGet takes their names as well. A
// state that ES lacks or may hold differently must be answered here, or the program would get ES's
// value or an error.
bool query(State &s, GLenum pname, Answer &r) {
    const Attributes &a = s.attributes;
    int cap = capabilityIndex(pname);
    if (cap >= 0) {
        r.add(a.enabled[cap] ? 1.0 : 0.0);
        r.conversion = Conversion::boolean;
        return true;
    }
    int hint = hintIndex(pname);
    if (hint >= 0) {
        r.add(double(a.hints[hint]));
        return true;
    }
    switch (pname) {
        case GL_MATRIX_MODE: r.add(double(a.matrixMode)); return true;
        case GL_MODELVIEW_MATRIX: r.add(s.modelview.back().m, 16); return true;
        case GL_PROJECTION_MATRIX: r.add(s.projection.back().m, 16); return true;
        case GL_TEXTURE_MATRIX: r.add(s.textureMatrix.back().m, 16); return true;
        case GL_MODELVIEW_STACK_DEPTH: r.add(double(s.modelview.size())); return true;
        case GL_PROJECTION_STACK_DEPTH: r.add(double(s.projection.size())); return true;
        case GL_TEXTURE_STACK_DEPTH: r.add(double(s.textureMatrix.size())); return true;
        case GL_MAX_MODELVIEW_STACK_DEPTH: r.add(double(kMaxModelviewDepth)); return true;
        case GL_MAX_PROJECTION_STACK_DEPTH: r.add(double(kMaxProjectionDepth)); return true;
        case GL_MAX_TEXTURE_STACK_DEPTH: r.add(double(kMaxTextureDepth)); return true;
        case GL_ATTRIB_STACK_DEPTH: r.add(double(s.attribStack.size())); return true;
        case GL_CLIENT_ATTRIB_STACK_DEPTH: r.add(double(s.clientAttribStack.size())); return true;
        case GL_MAX_ATTRIB_STACK_DEPTH: r.add(double(kMaxAttribDepth)); return true;
        case GL_MAX_CLIENT_ATTRIB_STACK_DEPTH: r.add(double(kMaxClientAttribDepth)); return true;
        case GL_CURRENT_COLOR:
            r.add(a.colour, 4);
            r.conversion = Conversion::colour;
            return true;
        case GL_CURRENT_TEXTURE_COORDS: r.add(a.texCoord, 4); return true;
        case GL_CURRENT_NORMAL: r.add(a.normal, 3); return true;
        case GL_CURRENT_RASTER_POSITION: r.add(a.rasterPosition, 4); return true;
        case GL_CURRENT_RASTER_COLOR:
            r.add(a.rasterColour, 4);
            r.conversion = Conversion::colour;
            return true;
        case GL_CURRENT_RASTER_TEXTURE_COORDS: r.add(a.rasterTexCoord, 4); return true;
        case GL_CURRENT_RASTER_DISTANCE: r.add(double(a.rasterDistance)); return true;
        case GL_CURRENT_RASTER_POSITION_VALID:
            r.add(a.rasterValid ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_SHADE_MODEL: r.add(double(a.shadeModel)); return true;
        case GL_ALPHA_TEST_FUNC: r.add(double(a.alphaFunc)); return true;
        case GL_ALPHA_TEST_REF:
            r.add(double(a.alphaRef));
            r.conversion = Conversion::colour;
            return true;
        case GL_BLEND_SRC:
        case GL_BLEND_SRC_RGB:
        case GL_BLEND_SRC_ALPHA: r.add(double(a.blendSrc)); return true;
        case GL_BLEND_DST:
        case GL_BLEND_DST_RGB:
        case GL_BLEND_DST_ALPHA: r.add(double(a.blendDst)); return true;
        case GL_BLEND_EQUATION_RGB:
        case GL_BLEND_EQUATION_ALPHA: r.add(double(a.blendEquation)); return true;
        case GL_COLOR_CLEAR_VALUE:
            r.add(a.clearColour, 4);
            r.conversion = Conversion::colour;
            return true;
        case GL_COLOR_WRITEMASK:
            r.add(a.colourMask, 4);
            r.conversion = Conversion::boolean;
            return true;
        case GL_DRAW_BUFFER: r.add(double(a.drawBuffer)); return true;
        case GL_READ_BUFFER: r.add(double(a.pixel.readBuffer)); return true;
        case GL_DEPTH_FUNC: r.add(double(a.depthFunc)); return true;
        case GL_DEPTH_WRITEMASK:
            r.add(a.depthMask ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_DEPTH_CLEAR_VALUE:
            r.add(a.clearDepth);
            r.conversion = Conversion::colour;
            return true;
        case GL_DEPTH_RANGE:
            r.add(a.depthRange, 2);
            r.conversion = Conversion::colour;
            return true;
        case GL_VIEWPORT: r.add(a.viewport, 4); return true;
        case GL_SCISSOR_BOX: r.add(a.scissor, 4); return true;
        case GL_CULL_FACE_MODE: r.add(double(a.cullFace)); return true;
        case GL_FRONT_FACE: r.add(double(a.frontFace)); return true;
        case GL_POINT_SIZE: r.add(double(a.pointSize)); return true;
        case GL_LINE_WIDTH: r.add(double(a.lineWidth)); return true;
        case GL_TEXTURE_BINDING_2D: r.add(double(a.texture2D)); return true;
        // The program's bindings, which the layer keeps: ES may have its own
        // bound between its draws.
        case GL_CURRENT_PROGRAM: r.add(double(s.own.program)); return true;
        case GL_VERTEX_ARRAY_BINDING: r.add(double(s.own.vertexArray)); return true;
        case GL_ARRAY_BUFFER_BINDING: r.add(double(s.own.arrayBuffer)); return true;
        case GL_PIXEL_UNPACK_BUFFER_BINDING: r.add(double(s.unpackBuffer)); return true;
        case GL_ACTIVE_TEXTURE: r.add(double(s.activeTexture)); return true;
        case GL_ZOOM_X: r.add(double(a.pixel.zoomX)); return true;
        case GL_ZOOM_Y: r.add(double(a.pixel.zoomY)); return true;
        case GL_RED_SCALE: r.add(double(a.pixel.scale[0])); return true;
        case GL_GREEN_SCALE: r.add(double(a.pixel.scale[1])); return true;
        case GL_BLUE_SCALE: r.add(double(a.pixel.scale[2])); return true;
        case GL_ALPHA_SCALE: r.add(double(a.pixel.scale[3])); return true;
        case GL_RED_BIAS: r.add(double(a.pixel.bias[0])); return true;
        case GL_GREEN_BIAS: r.add(double(a.pixel.bias[1])); return true;
        case GL_BLUE_BIAS: r.add(double(a.pixel.bias[2])); return true;
        case GL_ALPHA_BIAS: r.add(double(a.pixel.bias[3])); return true;
        case GL_DEPTH_SCALE: r.add(double(a.pixel.depthScale)); return true;
        case GL_DEPTH_BIAS: r.add(double(a.pixel.depthBias)); return true;
        case GL_MAP_COLOR:
            r.add(a.pixel.mapColour ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_UNPACK_ALIGNMENT: r.add(double(s.unpack.alignment)); return true;
        case GL_UNPACK_ROW_LENGTH: r.add(double(s.unpack.rowLength)); return true;
        case GL_UNPACK_SKIP_ROWS: r.add(double(s.unpack.skipRows)); return true;
        case GL_UNPACK_SKIP_PIXELS: r.add(double(s.unpack.skipPixels)); return true;
        case GL_UNPACK_SWAP_BYTES:
            r.add(s.unpack.swapBytes ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_UNPACK_LSB_FIRST:
            r.add(s.unpack.lsbFirst ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_PACK_ALIGNMENT: r.add(double(s.pack.alignment)); return true;
        case GL_PACK_ROW_LENGTH: r.add(double(s.pack.rowLength)); return true;
        case GL_PACK_SKIP_ROWS: r.add(double(s.pack.skipRows)); return true;
        case GL_PACK_SKIP_PIXELS: r.add(double(s.pack.skipPixels)); return true;
        case GL_PACK_SWAP_BYTES:
            r.add(s.pack.swapBytes ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        case GL_PACK_LSB_FIRST:
            r.add(s.pack.lsbFirst ? 1.0 : 0.0);
            r.conversion = Conversion::boolean;
            return true;
        // ES has one colour buffer a program draws into, the back one.
        case GL_DOUBLEBUFFER:
            r.add(1.0);
            r.conversion = Conversion::boolean;
            return true;
        // A compatibility context of 1.1 has no profile.
        case GL_CONTEXT_PROFILE_MASK: r.add(0.0); return true;
        default: return false;
    }
}

GLint toInteger(double v, Conversion conversion) {
    if (conversion == Conversion::colour) {
        // Colours map [-1, 1] to the whole integer range.
        double scaled = std::round(std::clamp(v, -1.0, 1.0) * 2147483647.0);
        return GLint(scaled);
    }
    if (conversion == Conversion::boolean) return v != 0 ? 1 : 0;
    return GLint(std::lround(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Copies the groups named in mask and leaves the rest of to alone. It touches no ES state;
// applyEsState must follow. The matrix stacks aren't part of it, so GL_TRANSFORM_BIT brings back
// the matrix mode and not the matrices.
void copyAttributes(Attributes &to, const Attributes &from, GLbitfield mask) {
    if (mask & GL_CURRENT_BIT) {
        std::copy(from.colour, from.colour + 4, to.colour);
        std::copy(from.texCoord, from.texCoord + 4, to.texCoord);
        std::copy(from.normal, from.normal + 3, to.normal);
        std::copy(from.rasterPosition, from.rasterPosition + 4, to.rasterPosition);
        std::copy(from.rasterColour, from.rasterColour + 4, to.rasterColour);
        std::copy(from.rasterTexCoord, from.rasterTexCoord + 4, to.rasterTexCoord);
        to.rasterDistance = from.rasterDistance;
        to.rasterValid = from.rasterValid;
    }
    // A flag comes back with GL_ENABLE_BIT or with its own group. GL_COLOR_BUFFER_BIT restores
    // GL_BLEND along with the blend factors below, whereas GL_ENABLE_BIT alone restores the flag
    // and keeps the present factors.
    for (int i = 0; i < kCapabilityCount; ++i)
        if (mask & (GL_ENABLE_BIT | kCapabilities[i].group)) to.enabled[i] = from.enabled[i];
    if (mask & GL_COLOR_BUFFER_BIT) {
        to.alphaFunc = from.alphaFunc;
        to.alphaRef = from.alphaRef;
        to.blendSrc = from.blendSrc;
        to.blendDst = from.blendDst;
        to.blendEquation = from.blendEquation;
        std::copy(from.clearColour, from.clearColour + 4, to.clearColour);
        std::copy(from.colourMask, from.colourMask + 4, to.colourMask);
        to.drawBuffer = from.drawBuffer;
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        to.depthFunc = from.depthFunc;
        to.depthMask = from.depthMask;
        to.clearDepth = from.clearDepth;
    }
    if (mask & GL_VIEWPORT_BIT) {
        std::copy(from.viewport, from.viewport + 4, to.viewport);
        std::copy(from.depthRange, from.depthRange + 2, to.depthRange);
    }
    if (mask & GL_SCISSOR_BIT) std::copy(from.scissor, from.scissor + 4, to.scissor);
    if (mask & GL_LIGHTING_BIT) to.shadeModel = from.shadeModel;
    if (mask & GL_POLYGON_BIT) {
        to.cullFace = from.cullFace;
        to.frontFace = from.frontFace;
    }
    if (mask & GL_POINT_BIT) to.pointSize = from.pointSize;
    if (mask & GL_LINE_BIT) to.lineWidth = from.lineWidth;
    if (mask & GL_TEXTURE_BIT) {
        to.texture2D = from.texture2D;
        to.envMode = from.envMode;
        std::copy(from.envColour, from.envColour + 4, to.envColour);
    }
    if (mask & GL_TRANSFORM_BIT) to.matrixMode = from.matrixMode;
    if (mask & GL_HINT_BIT) std::copy(from.hints, from.hints + 5, to.hints);
    if (mask & GL_PIXEL_MODE_BIT) to.pixel = from.pixel;
}

// The shared body of glEnable and glDisable. A flag ES lacks is only stored.
void setCapability(GLenum cap, bool on) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    int i = capabilityIndex(cap);
    if (i < 0) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // Tested before flushBatch, so that a program that sets the same flag again and again doesn't
    // break its batch into many small draws.
    if (s->attributes.enabled[i] == on) return;
    flushBatch(*s);
    s->attributes.enabled[i] = on;
    if (kCapabilities[i].es) {
        if (on)
            ES(glEnable)(cap);
        else
            ES(glDisable)(cap);
    }
}

bool validBlendFactor(GLenum f) {
    switch (f) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_SRC_ALPHA_SATURATE:
        case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR:
        case GL_CONSTANT_ALPHA:
        case GL_ONE_MINUS_CONSTANT_ALPHA: return true;
        default: return false;
    }
}

// The eight comparisons have consecutive values from GL_NEVER to GL_ALWAYS, so a range test covers
// them.
bool validCompare(GLenum f) {
    return f >= GL_NEVER && f <= GL_ALWAYS;
}

// The current state for a call that changes what is drawn: the batch is
// drawn first, with the state it was gathered under.
State *changing() {
    State *s = current;
    if (!s || !outsideBegin(*s)) return nullptr;
    flushBatch(*s);
    return s;
}

}  // namespace
}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

extern "C" {

void ZEL_LEGACY_GL(glEnable)(GLenum cap) {
    setCapability(cap, true);
}
void ZEL_LEGACY_GL(glDisable)(GLenum cap) {
    setCapability(cap, false);
}

GLboolean ZEL_LEGACY_GL(glIsEnabled)(GLenum cap) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return GL_FALSE;
    int i = capabilityIndex(cap);
    if (i < 0) {
        setError(*s, GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return s->attributes.enabled[i] ? GL_TRUE : GL_FALSE;
}

// The layer's error is given first and cleared. An error ES holds isn't lost: it comes out at the
// next call, when the layer has none, so a program that loops until GL_NO_ERROR sees both.
GLenum ZEL_LEGACY_GL(glGetError)(void) {
    State *s = current;
    if (!s) return GL_NO_ERROR;
    GLenum error = s->error;
    s->error = GL_NO_ERROR;
    return error != GL_NO_ERROR ? error : ES(glGetError)();
}

// ES has no query for doubles, so a name the layer doesn't keep is asked for as floats and
// widened.
void ZEL_LEGACY_GL(glGetDoublev)(GLenum pname, GLdouble *data) {
    State *s = current;
    if (!s || !data || !outsideBegin(*s)) return;
    Answer r;
    if (query(*s, pname, r)) {
        std::copy(r.values, r.values + r.count, data);
        return;
    }
    // As many values as the name has, for ES's names of more than one; a
    // name ES refuses leaves them as they were.
    int count = 1;
    switch (pname) {
        case GL_MAX_VIEWPORT_DIMS:
        case GL_ALIASED_LINE_WIDTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE: count = 2; break;
        case GL_BLEND_COLOR: count = 4; break;
        default: break;
    }
    GLfloat values[16];
    // The caller's values go in first because ES writes nothing for a name it refuses, and the
    // copy back would otherwise hand over uninitialised floats. Only count values return, so a
    // name with several needs a case above.
    for (int i = 0; i < count; ++i) values[i] = GLfloat(data[i]);
    ES(glGetFloatv)(pname, values);
    std::copy(values, values + count, data);
}

void ZEL_LEGACY_GL(glGetFloatv)(GLenum pname, GLfloat *data) {
    State *s = current;
    if (!s || !data || !outsideBegin(*s)) return;
    Answer r;
    if (!query(*s, pname, r)) {
        ES(glGetFloatv)(pname, data);
        return;
    }
    for (int i = 0; i < r.count; ++i) data[i] = GLfloat(r.values[i]);
}

void ZEL_LEGACY_GL(glGetIntegerv)(GLenum pname, GLint *data) {
    State *s = current;
    if (!s || !data || !outsideBegin(*s)) return;
    Answer r;
    if (!query(*s, pname, r)) {
        ES(glGetIntegerv)(pname, data);
        return;
    }
    for (int i = 0; i < r.count; ++i) data[i] = toInteger(r.values[i], r.conversion);
}

void ZEL_LEGACY_GL(glGetBooleanv)(GLenum pname, GLboolean *data) {
    State *s = current;
    if (!s || !data || !outsideBegin(*s)) return;
    Answer r;
    if (!query(*s, pname, r)) {
        ES(glGetBooleanv)(pname, data);
        return;
    }
    for (int i = 0; i < r.count; ++i) data[i] = r.values[i] != 0 ? GL_TRUE : GL_FALSE;
}

// The version pointer belongs to the state's own string and is valid only while that state lives.
const GLubyte *ZEL_LEGACY_GL(glGetString)(GLenum name) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return nullptr;
    switch (name) {
        case GL_VERSION: return reinterpret_cast<const GLubyte *>(s->version.c_str());
        case GL_EXTENSIONS: return reinterpret_cast<const GLubyte *>("GL_EXT_bgra");
        case GL_VENDOR:
        case GL_RENDERER: return ES(glGetString)(name);
        default: setError(*s, GL_INVALID_ENUM); return nullptr;
    }
}

// Saves all attributes whatever the mask, which is kept beside them and applied only by
// glPopAttrib. Nothing drawn changes, so the batch can go on.
void ZEL_LEGACY_GL(glPushAttrib)(GLbitfield mask) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (s->attribStack.size() >= kMaxAttribDepth) {
            setError(*s, GL_STACK_OVERFLOW);
            return;
        }
        s->attribStack.push_back({mask, s->attributes});
    });
}

void ZEL_LEGACY_GL(glPopAttrib)(void) {
    guarded([&] {
        State *s = changing();
        if (!s) return;
        if (s->attribStack.empty()) {
            setError(*s, GL_STACK_UNDERFLOW);
            return;
        }
        AttribEntry entry = std::move(s->attribStack.back());
        s->attribStack.pop_back();
        // The copy must be taken before copyAttributes overwrites the attributes, as it is the
        // record of what ES holds now. After a push with GL_DEPTH_BUFFER_BIT and changes to both
        // depth function and viewport, only the depth function differs from was, and only that is
        // sent.
        const Attributes was = s->attributes;
        copyAttributes(s->attributes, entry.saved, entry.mask);
        applyEsState(*s, s->attributes, &was);
    });
}

// Both pixel stores are saved whatever the mask; glPopClientAttrib looks at it. The batch isn't
// drawn by either call, because the stores are read only while a pixel call runs.
void ZEL_LEGACY_GL(glPushClientAttrib)(GLbitfield mask) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (s->clientAttribStack.size() >= kMaxClientAttribDepth) {
            setError(*s, GL_STACK_OVERFLOW);
            return;
        }
        s->clientAttribStack.push_back({mask, s->pack, s->unpack});
    });
}

void ZEL_LEGACY_GL(glPopClientAttrib)(void) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (s->clientAttribStack.empty()) {
        setError(*s, GL_STACK_UNDERFLOW);
        return;
    }
    ClientAttribEntry entry = s->clientAttribStack.back();
    s->clientAttribStack.pop_back();
    // The entry has already left the stack here, so a push without this bit is still matched by
    // its pop and simply restores nothing.
    if (entry.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        s->pack = entry.pack;
        s->unpack = entry.unpack;
    }
}

// The batch goes to ES before the flush; otherwise the program's latest primitives would still be
// waiting in the layer afterwards.
void ZEL_LEGACY_GL(glFlush)(void) {
    if (changing()) ES(glFlush)();
}

void ZEL_LEGACY_GL(glFinish)(void) {
    if (changing()) ES(glFinish)();
}

void ZEL_LEGACY_GL(glHint)(GLenum target, GLenum mode) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // Hints change nothing drawn here; ES's own are passed on.
    int i = hintIndex(target);
    if (i >= 0)
        s->attributes.hints[i] = mode;
    else
        ES(glHint)(target, mode);
}

// The batch must be drawn before the clear, or primitives issued earlier would appear on top of
// the cleared buffer. An unknown bit refuses the whole call and clears nothing.
void ZEL_LEGACY_GL(glClear)(GLbitfield mask) {
    State *s = changing();
    if (!s) return;
    const GLbitfield known =
        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT;
    if (mask & ~known) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    // There is no accumulation buffer to clear.
    ES(glClear)(mask & ~GL_ACCUM_BUFFER_BIT);
}

// The batch isn't drawn here, as the clear colour matters only to glClear, which draws the batch
// itself. The same holds for glClearDepth.
void ZEL_LEGACY_GL(glClearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    float c[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) s->attributes.clearColour[i] = std::clamp(c[i], 0.0f, 1.0f);
    ES(glClearColor)(red, green, blue, alpha);
}

void ZEL_LEGACY_GL(glClearDepth)(GLdouble depth) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    s->attributes.clearDepth = std::clamp(depth, 0.0, 1.0);
    ES(glClearDepthf)(GLfloat(s->attributes.clearDepth));
}

void ZEL_LEGACY_GL(glViewport)(GLint x, GLint y, GLsizei width, GLsizei height) {
    State *s = changing();
    if (!s) return;
    if (width < 0 || height < 0) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    GLint *v = s->attributes.viewport;
    v[0] = x;
    v[1] = y;
    // The clamped size is what gets stored, so queries and rasterPos work with the viewport really
    // in use. With a limit of 16384, a width of 20000 is kept as 16384.
    v[2] = std::min<GLint>(width, s->maxViewport[0]);
    v[3] = std::min<GLint>(height, s->maxViewport[1]);
    ES(glViewport)(v[0], v[1], v[2], v[3]);
    // ES has the program's viewport again, even if drawRectangle had put its own in place, so the
    // next pixel rectangle must set the surface's anew.
    s->pixelViewport = false;
}

void ZEL_LEGACY_GL(glScissor)(GLint x, GLint y, GLsizei width, GLsizei height) {
    State *s = changing();
    if (!s) return;
    if (width < 0 || height < 0) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    GLint box[4] = {x, y, width, height};
    std::copy(box, box + 4, s->attributes.scissor);
    ES(glScissor)(x, y, width, height);
}

// The clamped range is stored because rasterPos maps depths through it and drawRectangle maps them
// back. A near value above the far one is kept as given, which reverses the depths.
void ZEL_LEGACY_GL(glDepthRange)(GLdouble zNear, GLdouble zFar) {
    State *s = changing();
    if (!s) return;
    s->attributes.depthRange[0] = std::clamp(zNear, 0.0, 1.0);
    s->attributes.depthRange[1] = std::clamp(zFar, 0.0, 1.0);
    ES(glDepthRangef)(GLfloat(s->attributes.depthRange[0]), GLfloat(s->attributes.depthRange[1]));
}

void ZEL_LEGACY_GL(glBlendFunc)(GLenum sfactor, GLenum dfactor) {
    // The same again (the library's text sets it for each block) changes
    // nothing: no draw of the batch, no ES call.
    if (current && !current->inBegin && current->attributes.blendSrc == sfactor &&
        current->attributes.blendDst == dfactor)
        return;
    State *s = changing();
    if (!s) return;
    // OpenGL 1.1 takes GL_SRC_ALPHA_SATURATE as a source factor only.
    if (!validBlendFactor(sfactor) || !validBlendFactor(dfactor) ||
        dfactor == GL_SRC_ALPHA_SATURATE) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // Stored only after the check, so a refused factor isn't there for the shortcut at the top to
    // match, and repeating the bad call reports the error again.
    s->attributes.blendSrc = sfactor;
    s->attributes.blendDst = dfactor;
    ES(glBlendFunc)(sfactor, dfactor);
}

void ZEL_LEGACY_GL(glBlendEquation)(GLenum mode) {
    // Setting the same equation again leaves the batch whole. Inside glBegin the shortcut is
    // passed over, so that changing can record the error.
    if (current && !current->inBegin && current->attributes.blendEquation == mode) return;
    State *s = changing();
    if (!s) return;
    switch (mode) {
        case GL_FUNC_ADD:
        case GL_FUNC_SUBTRACT:
        case GL_FUNC_REVERSE_SUBTRACT:
        case GL_MIN:
        case GL_MAX: break;
        default: setError(*s, GL_INVALID_ENUM); return;
    }
    s->attributes.blendEquation = mode;
    ES(glBlendEquation)(mode);
}

void ZEL_LEGACY_GL(glDepthFunc)(GLenum func) {
    State *s = changing();
    if (!s) return;
    if (!validCompare(func)) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    s->attributes.depthFunc = func;
    ES(glDepthFunc)(func);
}

// ES applies this mask to depth clears as well as to draws, so it also decides what a later
// glClear does to the depth buffer.
void ZEL_LEGACY_GL(glDepthMask)(GLboolean flag) {
    State *s = changing();
    if (!s) return;
    s->attributes.depthMask = flag != GL_FALSE;
    ES(glDepthMask)(flag);
}

void ZEL_LEGACY_GL(glColorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    State *s = changing();
    if (!s) return;
    bool mask[4] = {red != GL_FALSE, green != GL_FALSE, blue != GL_FALSE, alpha != GL_FALSE};
    std::copy(mask, mask + 4, s->attributes.colourMask);
    ES(glColorMask)(red, green, blue, alpha);
}

// There is no ES call, since ES has no such fixed alpha test, as its row in kCapabilityTable says.
// The batch is still drawn first, because its vertices were gathered under the old function and
// reference.
void ZEL_LEGACY_GL(glAlphaFunc)(GLenum func, GLfloat ref) {
    State *s = changing();
    if (!s) return;
    if (!validCompare(func)) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    s->attributes.alphaFunc = func;
    s->attributes.alphaRef = std::clamp(ref, 0.0f, 1.0f);
}

// The mode is stored and sent even while GL_CULL_FACE is off, so that enabling it later needs no
// more than the flag.
void ZEL_LEGACY_GL(glCullFace)(GLenum mode) {
    State *s = changing();
    if (!s) return;
    if (mode != GL_FRONT && mode != GL_BACK && mode != GL_FRONT_AND_BACK) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    s->attributes.cullFace = mode;
    ES(glCullFace)(mode);
}

// Decides which winding counts as the front, and so which triangles glCullFace removes. The batch
// has to be drawn before the change, or its triangles could be culled by the new rule.
void ZEL_LEGACY_GL(glFrontFace)(GLenum mode) {
    State *s = changing();
    if (!s) return;
    if (mode != GL_CW && mode != GL_CCW) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    s->attributes.frontFace = mode;
    ES(glFrontFace)(mode);
}

}  // extern "C"
