// The raster position, glDrawPixels and glBitmap as quads textured with
// their pixels, glReadPixels, and the pixel store, transfer and zoom state
// they use. Blocks are unpacked and packed here, so ES keeps its own pixel
// store at tight rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "entry_points.h"
#include "state.h"

namespace zel::legacy_gl {

int componentsOf(GLenum format) {
    switch (format) {
        case GL_RGBA:
        case GL_BGRA: return 4;
        case GL_RGB:
        case GL_BGR: return 3;
        case GL_LUMINANCE_ALPHA: return 2;
        default: return 1;
    }
}

bool validPixelFormat(GLenum format) {
    switch (format) {
        case GL_COLOR_INDEX:
        case GL_STENCIL_INDEX:
        case GL_DEPTH_COMPONENT:
        case GL_RED:
        case GL_GREEN:
        case GL_BLUE:
        case GL_ALPHA:
        case GL_RGB:
        case GL_RGBA:
        case GL_BGR:
        case GL_BGRA:
        case GL_LUMINANCE:
        case GL_LUMINANCE_ALPHA: return true;
        default: return false;
    }
}

namespace {

// A block's bytes where the caller has them: rows of rowBytes, stride apart.
struct SourceRows {
    const uint8_t *base;
    size_t rowBytes, stride;
};

// The bytes from one row to the next of a block of bytes.
size_t rowStride(const PixelStore &store, GLsizei width, int components) {
    size_t length = size_t(store.rowLength > 0 ? store.rowLength : width) * size_t(components);
    size_t alignment = size_t(store.alignment);
    return (length + alignment - 1) / alignment * alignment;
}

// Where the rows of a block in `format` are, by the unpack store.
SourceRows sourceRows(const PixelStore &store, GLsizei width, GLenum format, const void *pixels) {
    const int n = componentsOf(format);
    const size_t stride = rowStride(store, width, n);
    const auto *base = static_cast<const uint8_t *>(pixels) + size_t(store.skipRows) * stride +
                       size_t(store.skipPixels) * size_t(n);
    return {base, size_t(width) * size_t(n), stride};
}

uint8_t transferred(uint8_t value, float scale, float bias) {
    float v = std::clamp(float(value) / 255.0f * scale + bias, 0.0f, 1.0f);
    return uint8_t(std::lround(v * 255.0f));
}

void applyTransfer(const PixelMode &mode, std::vector<uint8_t> &rgba) {
    if (mode.identity()) return;
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = transferred(rgba[i], mode.scale[i % 4], mode.bias[i % 4]);
}

// The rectangle's quad in clip coordinates of a viewport over the largest
// surface, so that a rectangle beyond the program's viewport still draws,
// as glDrawPixels does. Its edges are those of the pixels whose centres lie
// in the zoomed block (half-open, on the origin's side for a positive zoom
// and on the far side for a mirrored one), so the shader discards none.
void drawRectangle(State &s, float x0, float y0, float x1, float y1, float windowZ, Kind kind,
                   const float origin[2], const float zoom[2], const GLint size[2],
                   const float colour[4]) {
    const Attributes &a = s.attributes;
    const float width = float(s.maxViewport[0]), height = float(s.maxViewport[1]);
    const double n = a.depthRange[0], f = a.depthRange[1];
    const float z = f == n ? 0.0f : float((2 * double(windowZ) - n - f) / (f - n));
    auto edges = [](float a, float b, float zoom, float &low, float &high) {
        const float lo = std::min(a, b) - 0.5f, hi = std::max(a, b) - 0.5f;
        if (zoom > 0) {
            low = std::ceil(lo);
            high = std::ceil(hi);
        } else {
            low = std::floor(lo) + 1;
            high = std::floor(hi) + 1;
        }
    };
    float left, right, bottom, top;
    edges(x0, x1, zoom[0], left, right);
    edges(y0, y1, zoom[1], bottom, top);
    auto clipX = [width](float x) { return 2 * x / width - 1; };
    auto clipY = [height](float y) { return 2 * y / height - 1; };
    const float corners[6][2] = {{left, bottom}, {right, bottom}, {right, top},
                                 {left, bottom}, {right, top},    {left, top}};
    // Unzoomed and at most a quarter of a pixel off the pixel grid, every
    // fragment's centre lies at least a quarter of a texel inside the texel
    // it takes: a nearest filter at the interpolated coordinates gives that
    // texel, as the fetch by position does, with no arithmetic per fragment.
    auto nearGrid = [](float x) { return std::fabs(x - std::round(x)) <= 0.25f; };
    const bool sampled = zoom[0] == 1 && zoom[1] == 1 && nearGrid(origin[0]) && nearGrid(origin[1]);
    const GLsizei *texture = s.pixelTextureSizes[s.pixelTurn];
    Vertex v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = Vertex{{clipX(corners[i][0]), clipY(corners[i][1]), z, 1},
                      {colour[0], colour[1], colour[2], colour[3]},
                      {0, 0, 0, 1}};
        if (sampled) {
            v[i].texCoord[0] = (corners[i][0] - origin[0]) / float(texture[0]);
            v[i].texCoord[1] = (corners[i][1] - origin[1]) / float(texture[1]);
        }
    }
    // Pixel rectangles are neither culled nor offset, as polygons are.
    const bool cull = a.enabled[kCullFace], offset = a.enabled[kPolygonOffsetFill];
    if (cull) ES(glDisable)(GL_CULL_FACE);
    if (offset) ES(glDisable)(GL_POLYGON_OFFSET_FILL);
    // The surface's viewport stays for the next rectangle (a frame of text
    // draws several) until a primitive or a program's own draw needs the
    // program's.
    if (!s.pixelViewport) ES(glViewport)(0, 0, s.maxViewport[0], s.maxViewport[1]);
    s.pixelViewport = true;
    drawVertices(s, GL_TRIANGLES, v, 6, kind, origin, zoom, size, sampled);
    if (s.ownObjects) programViewport(s);
    if (cull) ES(glEnable)(GL_CULL_FACE);
    if (offset) ES(glEnable)(GL_POLYGON_OFFSET_FILL);
}

// Whether the n bytes at a and b are the same, 32 at a step: every
// block a frame of text draws is compared with the one its texture holds.
bool sameBytes(const uint8_t *a, const uint8_t *b, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The texture of the ring that holds the block made from these bytes (the
// source's rows, `stride` apart), or -1.
int heldTexture(const State &s, const PixelSource &source, const SourceRows &rows) {
    for (int i = 0; i < State::kPixelTextures; ++i) {
        if (!(s.pixelTextureSources[i] == source)) continue;
        const uint8_t *held = s.pixelTextureBlocks[i].data();
        GLsizei row = 0;
        while (row < source.height &&
               sameBytes(held + size_t(row) * rows.rowBytes, rows.base + size_t(row) * rows.stride,
                         rows.rowBytes))
            ++row;
        if (row == source.height) return i;
    }
    return -1;
}

// The texture of the ring made from the library's block of this key drawn
// at the same place with the same store and transfer, or -1: its bytes are
// not compared (nextPixelsKnownAs).
int keptTexture(const State &s, uint64_t key, const PixelSource &source, const SourceRows &rows) {
    for (int i = 0; i < State::kPixelTextures; ++i) {
        const State::PixelKey &k = s.pixelTextureKeys[i];
        if (k.key == key && k.base == rows.base && k.stride == rows.stride &&
            s.pixelTextureSources[i] == source)
            return i;
    }
    return -1;
}

// Into the corner of the next of the layer's pixel textures, which only
// grow: the shader fetches the block's texels alone, and a line of text each
// frame then costs an upload, not a new texture. The texture keeps what the
// block was made from, so that the same block drawn again (a frame's text,
// the next frame) is drawn from it (heldTexture).
void uploadPixels(State &s, GLsizei width, GLsizei height, const uint8_t *rgba,
                  const PixelSource &source, const SourceRows &rows) {
    const GLuint unpackBuffer = s.unpackBuffer;
    if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, 0);
    const int turn = s.nextPixelTexture;
    s.nextPixelTexture = (turn + 1) % State::kPixelTextures;
    s.pixelTurn = turn;
    s.pixelTexture = s.pixelTextures[turn];
    GLsizei *size = s.pixelTextureSizes[turn];
    const GLuint unitTexture = activeUnitTexture(s);
    ES(glBindTexture)(GL_TEXTURE_2D, s.pixelTexture);
    if (width > size[0] || height > size[1]) {
        size[0] = std::max(width, size[0]);
        size[1] = std::max(height, size[1]);
        ES(glTexImage2D)
        (GL_TEXTURE_2D, 0, GL_RGBA8, size[0], size[1], 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        ES(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ES(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A coordinate rounded past the block's edge takes the edge, never
        // the texture's far side.
        ES(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ES(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ES(glTexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ES(glBindTexture)(GL_TEXTURE_2D, unitTexture);
    if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    // Forgotten first: should the copy not fit in memory, the texture
    // holds no block that another could be taken for.
    s.pixelTextureSources[turn] = PixelSource();
    s.pixelTextureKeys[turn] = State::PixelKey();
    std::vector<uint8_t> &kept = s.pixelTextureBlocks[turn];
    kept.resize(rows.rowBytes * size_t(height));
    for (GLsizei row = 0; row < height; ++row)
        std::memcpy(kept.data() + size_t(row) * rows.rowBytes,
                    rows.base + size_t(row) * rows.stride, rows.rowBytes);
    s.pixelTextureSources[turn] = source;
}

// Draws the block in the texture of the ring last uploaded or found, at
// origin (its corner at the raster position, zoomed).
void drawHeldBlock(State &s, GLsizei width, GLsizei height, const float origin[2],
                   const float zoom[2], Kind kind) {
    const Attributes &a = s.attributes;
    const GLint size[2] = {width, height};
    drawRectangle(s, origin[0], origin[1], origin[0] + zoom[0] * float(width),
                  origin[1] + zoom[1] * float(height), a.rasterPosition[2], kind, origin, zoom,
                  size, a.rasterColour);
}

// Draws a block of RGBA pixels (a rectangle's or a bitmap's) at origin, in
// tiles of the largest texture ES takes, as glDrawPixels has no limit.
void drawBlock(State &s, const std::vector<uint8_t> &rgba, GLsizei width, GLsizei height,
               const float origin[2], const float zoom[2], Kind kind) {
    const GLsizei tile = std::max<GLint>(s.maxTextureSize, 1);
    std::vector<uint8_t> part;
    for (GLsizei y = 0; y < height; y += tile) {
        for (GLsizei x = 0; x < width; x += tile) {
            const GLsizei w = std::min(tile, width - x), h = std::min(tile, height - y);
            const uint8_t *pixels = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            PixelSource source;
            source.format = GL_RGBA;
            source.width = w;
            source.height = h;
            const SourceRows rows = {pixels, size_t(w) * 4, size_t(width) * 4};
            const int held = heldTexture(s, source, rows);
            if (held >= 0) {
                s.pixelTurn = held;
                s.pixelTexture = s.pixelTextures[held];
            } else {
                if (w != width) {
                    part.resize(size_t(w) * size_t(h) * 4);
                    for (GLsizei row = 0; row < h; ++row)
                        std::copy_n(pixels + size_t(row) * size_t(width) * 4, size_t(w) * 4,
                                    part.data() + size_t(row) * size_t(w) * 4);
                }
                uploadPixels(s, w, h, w != width ? part.data() : pixels, source, rows);
            }
            const float at[2] = {origin[0] + zoom[0] * float(x), origin[1] + zoom[1] * float(y)};
            drawHeldBlock(s, w, h, at, zoom, kind);
        }
    }
}

void rasterPos(float x, float y, float z, float w) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    Attributes &a = s->attributes;
    const float object[4] = {x, y, z, w};
    float eye[4], clip[4];
    transform(s->modelview.back(), object, eye);
    transform(s->projection.back(), eye, clip);
    // A position outside the clip volume is invalid; the rest of the
    // raster state stays as it was.
    for (int i = 0; i < 3; ++i)
        if (clip[i] < -clip[3] || clip[i] > clip[3]) {
            a.rasterValid = false;
            return;
        }
    const float ndc[3] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
    const float halfWidth = float(a.viewport[2]) / 2, halfHeight = float(a.viewport[3]) / 2;
    const float halfDepth = float((a.depthRange[1] - a.depthRange[0]) / 2);
    a.rasterPosition[0] = ndc[0] * halfWidth + (float(a.viewport[0]) + halfWidth);
    a.rasterPosition[1] = ndc[1] * halfHeight + (float(a.viewport[1]) + halfHeight);
    a.rasterPosition[2] = ndc[2] * halfDepth + (float(a.depthRange[0]) + halfDepth);
    a.rasterPosition[3] = clip[3];
    a.rasterValid = true;
    a.rasterDistance = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    std::copy(a.colour, a.colour + 4, a.rasterColour);
    if (s->textureIdentity)
        std::copy(a.texCoord, a.texCoord + 4, a.rasterTexCoord);
    else
        transform(s->textureMatrix.back(), a.texCoord, a.rasterTexCoord);
}

bool storeParameter(State &s, GLenum pname, GLint value) {
    PixelStore *store = nullptr;
    GLenum name = pname;
    if (pname >= GL_PACK_SWAP_BYTES && pname <= GL_PACK_ALIGNMENT) {
        store = &s.pack;
        name = pname - GL_PACK_SWAP_BYTES + GL_UNPACK_SWAP_BYTES;
    } else if (pname >= GL_UNPACK_SWAP_BYTES && pname <= GL_UNPACK_ALIGNMENT) {
        store = &s.unpack;
    } else {
        setError(s, GL_INVALID_ENUM);
        return false;
    }
    if (name == GL_UNPACK_ALIGNMENT) {
        if (value != 1 && value != 2 && value != 4 && value != 8) {
            setError(s, GL_INVALID_VALUE);
            return false;
        }
        store->alignment = value;
        return true;
    }
    if (name == GL_UNPACK_SWAP_BYTES || name == GL_UNPACK_LSB_FIRST) {
        (name == GL_UNPACK_SWAP_BYTES ? store->swapBytes : store->lsbFirst) = value != 0;
        return true;
    }
    if (value < 0) {
        setError(s, GL_INVALID_VALUE);
        return false;
    }
    if (name == GL_UNPACK_ROW_LENGTH) store->rowLength = value;
    if (name == GL_UNPACK_SKIP_ROWS) store->skipRows = value;
    if (name == GL_UNPACK_SKIP_PIXELS) store->skipPixels = value;
    return true;
}

void transferParameter(GLenum pname, float value) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    PixelMode &p = s->attributes.pixel;
    switch (pname) {
        case GL_RED_SCALE: p.scale[0] = value; break;
        case GL_GREEN_SCALE: p.scale[1] = value; break;
        case GL_BLUE_SCALE: p.scale[2] = value; break;
        case GL_ALPHA_SCALE: p.scale[3] = value; break;
        case GL_RED_BIAS: p.bias[0] = value; break;
        case GL_GREEN_BIAS: p.bias[1] = value; break;
        case GL_BLUE_BIAS: p.bias[2] = value; break;
        case GL_ALPHA_BIAS: p.bias[3] = value; break;
        case GL_DEPTH_SCALE: p.depthScale = value; break;
        case GL_DEPTH_BIAS: p.depthBias = value; break;
        // Colour maps are not kept: only turning them off is taken.
        case GL_MAP_COLOR: p.mapColour = value != 0; break;
        case GL_MAP_STENCIL:
        case GL_INDEX_SHIFT:
        case GL_INDEX_OFFSET: break;
        default: setError(*s, GL_INVALID_ENUM); break;
    }
}

bool validType(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
        case GL_BITMAP:
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
        case GL_UNSIGNED_INT:
        case GL_INT:
        case GL_FLOAT: return true;
        default: return false;
    }
}

}  // namespace

void nextPixelsKnownAs(uint64_t key, const void *pixels) {
    State *s = current;
    if (!s) return;
    s->nextPixelsKey = key;
    s->nextPixelsAt = pixels;
}

bool unpackRgba(State &s, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void *pixels, std::vector<uint8_t> &rgba, bool transfer) {
    // Blocks of bytes alone: the formats and the type the callers pass.
    if (!validPixelFormat(format) || !validType(type)) {
        setError(s, GL_INVALID_ENUM);
        return false;
    }
    if (type != GL_UNSIGNED_BYTE || format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX ||
        format == GL_DEPTH_COMPONENT) {
        setError(s, GL_INVALID_OPERATION);
        return false;
    }
    const int n = componentsOf(format);
    const SourceRows rows = sourceRows(s.unpack, width, format, pixels);
    const size_t stride = rows.stride;
    const uint8_t *base = rows.base;
    size_t bytes = 0;
    if (!rgbaBytes(s, width, height, bytes)) return false;
    if (format == GL_RGBA) {
        // The text's and the captures' format: whole rows, no pixel loop.
        rgba.resize(bytes);
        const size_t rowBytes = size_t(width) * 4;
        for (GLsizei row = 0; row < height; ++row)
            std::memcpy(rgba.data() + size_t(row) * rowBytes, base + size_t(row) * stride,
                        rowBytes);
        if (transfer) applyTransfer(s.attributes.pixel, rgba);
        return true;
    }
    rgba.assign(bytes, 0);
    uint8_t *out = rgba.data();
    for (GLsizei row = 0; row < height; ++row) {
        const uint8_t *p = base + size_t(row) * stride;
        for (GLsizei column = 0; column < width; ++column, p += n, out += 4) {
            switch (format) {
                case GL_RGBA:
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                    out[3] = p[3];
                    break;
                case GL_BGRA:
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                    out[3] = p[3];
                    break;
                case GL_RGB:
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                    out[3] = 255;
                    break;
                case GL_BGR:
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                    out[3] = 255;
                    break;
                case GL_LUMINANCE:
                    out[0] = out[1] = out[2] = p[0];
                    out[3] = 255;
                    break;
                case GL_LUMINANCE_ALPHA:
                    out[0] = out[1] = out[2] = p[0];
                    out[3] = p[1];
                    break;
                case GL_RED:
                    out[0] = p[0];
                    out[3] = 255;
                    break;
                case GL_GREEN:
                    out[1] = p[0];
                    out[3] = 255;
                    break;
                case GL_BLUE:
                    out[2] = p[0];
                    out[3] = 255;
                    break;
                case GL_ALPHA: out[3] = p[0]; break;
                default: break;
            }
        }
    }
    if (transfer) applyTransfer(s.attributes.pixel, rgba);
    return true;
}

}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

extern "C" {

void ZEL_LEGACY_GL(glRasterPos2i)(GLint x, GLint y) {
    rasterPos(float(x), float(y), 0, 1);
}
void ZEL_LEGACY_GL(glRasterPos2f)(GLfloat x, GLfloat y) {
    rasterPos(x, y, 0, 1);
}
void ZEL_LEGACY_GL(glRasterPos2d)(GLdouble x, GLdouble y) {
    rasterPos(float(x), float(y), 0, 1);
}
void ZEL_LEGACY_GL(glRasterPos3f)(GLfloat x, GLfloat y, GLfloat z) {
    rasterPos(x, y, z, 1);
}
void ZEL_LEGACY_GL(glRasterPos3d)(GLdouble x, GLdouble y, GLdouble z) {
    rasterPos(float(x), float(y), float(z), 1);
}
void ZEL_LEGACY_GL(glRasterPos4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    rasterPos(x, y, z, w);
}

void ZEL_LEGACY_GL(glDrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type,
                                 const void *pixels) {
    guarded([&] {
        State *s = current;
        if (!s) return;
        // The library's key is for this call alone, and these pixels alone.
        const uint64_t key = s->nextPixelsAt == pixels ? s->nextPixelsKey : 0;
        s->nextPixelsKey = 0;
        s->nextPixelsAt = nullptr;
        if (!outsideBegin(*s)) return;
        if (width < 0 || height < 0) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        if (!validPixelFormat(format) || !validType(type)) {
            setError(*s, GL_INVALID_ENUM);
            return;
        }
        const Attributes &a = s->attributes;
        if (!a.rasterValid || width == 0 || height == 0 || !pixels) return;
        const float origin[2] = {a.rasterPosition[0], a.rasterPosition[1]};
        const float zoom[2] = {a.pixel.zoomX, a.pixel.zoomY};
        const GLsizei tile = std::max<GLint>(s->maxTextureSize, 1);
        // A block in one texture is known by its own bytes, before they are
        // unpacked: a frame's text is the last frame's.
        PixelSource source;
        SourceRows rows = {nullptr, 0, 0};
        int held = -1;
        if (type == GL_UNSIGNED_BYTE && width <= tile && height <= tile) {
            source.format = format;
            source.width = width;
            source.height = height;
            std::copy(a.pixel.scale, a.pixel.scale + 4, source.scale);
            std::copy(a.pixel.bias, a.pixel.bias + 4, source.bias);
            rows = sourceRows(s->unpack, width, format, pixels);
            if (key) held = keptTexture(*s, key, source, rows);
            if (held < 0) held = heldTexture(*s, source, rows);
        }
        std::vector<uint8_t> rgba;
        if (held < 0 && !unpackRgba(*s, width, height, format, type, pixels, rgba, true)) return;
        if (zoom[0] == 0 || zoom[1] == 0) return;
        flushBatch(*s);
        if (held >= 0) {
            s->pixelTurn = held;
            s->pixelTexture = s->pixelTextures[held];
        } else if (rows.base) {
            uploadPixels(*s, width, height, rgba.data(), source, rows);
        }
        if (rows.base) {
            if (key) s->pixelTextureKeys[s->pixelTurn] = {key, rows.base, rows.stride};
            drawHeldBlock(*s, width, height, origin, zoom, Kind::pixels);
        } else {
            drawBlock(*s, rgba, width, height, origin, zoom, Kind::pixels);
        }
    });
}

void ZEL_LEGACY_GL(glBitmap)(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                             GLfloat xmove, GLfloat ymove, const GLubyte *bitmap) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (width < 0 || height < 0) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        Attributes &a = s->attributes;
        if (!a.rasterValid) return;
        if (width > 0 && height > 0 && bitmap) {
            const PixelStore &store = s->unpack;
            const size_t length = size_t(store.rowLength > 0 ? store.rowLength : width);
            const size_t alignment = size_t(store.alignment);
            const size_t stride = ((length + 7) / 8 + alignment - 1) / alignment * alignment;
            size_t bytes = 0;
            if (!rgbaBytes(*s, width, height, bytes)) return;
            std::vector<uint8_t> rgba(bytes, 0);
            for (GLsizei row = 0; row < height; ++row) {
                const GLubyte *bits = bitmap + (size_t(store.skipRows) + size_t(row)) * stride;
                for (GLsizei column = 0; column < width; ++column) {
                    size_t bit = size_t(store.skipPixels) + size_t(column);
                    int shift = store.lsbFirst ? int(bit % 8) : 7 - int(bit % 8);
                    if ((bits[bit / 8] >> shift) & 1)
                        rgba[(size_t(row) * size_t(width) + size_t(column)) * 4 + 3] = 255;
                }
            }
            flushBatch(*s);
            const float origin[2] = {std::floor(a.rasterPosition[0] - xorig),
                                     std::floor(a.rasterPosition[1] - yorig)};
            const float zoom[2] = {1, 1};
            drawBlock(*s, rgba, width, height, origin, zoom, Kind::bitmap);
        }
        a.rasterPosition[0] += xmove;
        a.rasterPosition[1] += ymove;
    });
}

void ZEL_LEGACY_GL(glReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                 GLenum type, void *pixels) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (width < 0 || height < 0) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        if (!validPixelFormat(format) || !validType(type) || type == GL_BITMAP) {
            setError(*s, GL_INVALID_ENUM);
            return;
        }
        // Colour blocks of bytes alone: ES reads neither depth nor stencil.
        if (type != GL_UNSIGNED_BYTE || format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX ||
            format == GL_DEPTH_COMPONENT) {
            setError(*s, GL_INVALID_OPERATION);
            return;
        }
        if (width == 0 || height == 0 || !pixels) return;
        flushBatch(*s);
        size_t bytes = 0;
        if (!rgbaBytes(*s, width, height, bytes)) return;
        std::vector<uint8_t> rgba(bytes);
        GLint packBuffer = 0;
        ES(glGetIntegerv)(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        if (packBuffer) ES(glBindBuffer)(GL_PIXEL_PACK_BUFFER, 0);
        ES(glReadPixels)(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (packBuffer) ES(glBindBuffer)(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
        applyTransfer(s->attributes.pixel, rgba);

        const int n = componentsOf(format);
        const PixelStore &store = s->pack;
        const size_t stride = rowStride(store, width, n);
        auto *base = static_cast<uint8_t *>(pixels) + size_t(store.skipRows) * stride +
                     size_t(store.skipPixels) * size_t(n);
        const uint8_t *in = rgba.data();
        for (GLsizei row = 0; row < height; ++row) {
            uint8_t *p = base + size_t(row) * stride;
            for (GLsizei column = 0; column < width; ++column, p += n, in += 4) {
                const int luminance = std::min(255, in[0] + in[1] + in[2]);
                switch (format) {
                    case GL_RGBA: std::copy(in, in + 4, p); break;
                    case GL_RGB: std::copy(in, in + 3, p); break;
                    case GL_BGRA:
                        p[0] = in[2];
                        p[1] = in[1];
                        p[2] = in[0];
                        p[3] = in[3];
                        break;
                    case GL_BGR:
                        p[0] = in[2];
                        p[1] = in[1];
                        p[2] = in[0];
                        break;
                    case GL_RED: p[0] = in[0]; break;
                    case GL_GREEN: p[0] = in[1]; break;
                    case GL_BLUE: p[0] = in[2]; break;
                    case GL_ALPHA: p[0] = in[3]; break;
                    case GL_LUMINANCE: p[0] = uint8_t(luminance); break;
                    case GL_LUMINANCE_ALPHA:
                        p[0] = uint8_t(luminance);
                        p[1] = in[3];
                        break;
                    default: break;
                }
            }
        }
    });
}

void ZEL_LEGACY_GL(glPixelStorei)(GLenum pname, GLint param) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    storeParameter(*s, pname, param);
}
void ZEL_LEGACY_GL(glPixelStoref)(GLenum pname, GLfloat param) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    storeParameter(*s, pname, GLint(std::lround(param)));
}

void ZEL_LEGACY_GL(glPixelTransferf)(GLenum pname, GLfloat param) {
    transferParameter(pname, param);
}
void ZEL_LEGACY_GL(glPixelTransferi)(GLenum pname, GLint param) {
    transferParameter(pname, float(param));
}

void ZEL_LEGACY_GL(glPixelZoom)(GLfloat xfactor, GLfloat yfactor) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    s->attributes.pixel.zoomX = xfactor;
    s->attributes.pixel.zoomY = yfactor;
}

// ES reads and draws the one colour buffer a surface has; the names are
// kept for the queries and the attribute stack.
void ZEL_LEGACY_GL(glReadBuffer)(GLenum mode) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    switch (mode) {
        case GL_FRONT:
        case GL_BACK:
        case GL_LEFT:
        case GL_FRONT_LEFT:
        case GL_BACK_LEFT: s->attributes.pixel.readBuffer = mode; return;
        default:
            setError(*s, mode == GL_RIGHT || mode == GL_FRONT_RIGHT || mode == GL_BACK_RIGHT
                             ? GL_INVALID_OPERATION
                             : GL_INVALID_ENUM);
    }
}

void ZEL_LEGACY_GL(glDrawBuffer)(GLenum mode) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    switch (mode) {
        case GL_FRONT:
        case GL_BACK:
        case GL_LEFT:
        case GL_FRONT_LEFT:
        case GL_BACK_LEFT:
        case GL_FRONT_AND_BACK: s->attributes.drawBuffer = mode; return;
        case GL_NONE: s->attributes.drawBuffer = mode; return;
        default: setError(*s, GL_INVALID_ENUM);
    }
}

}  // extern "C"
