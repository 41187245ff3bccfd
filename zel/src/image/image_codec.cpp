// BMP and TGA decoding: the library's own reader, and SDL2_image's
// per-format loaders as the reference it is compared with.
//
// The kinds are those the loaders read: IMG_LoadBMP_RW (SDL's own BMP
// reader) reads 1, 4, 8, 16, 24 and 32 bits per pixel, bit fields and alpha
// masks, bottom-up and top-down files, OS/2 headers, and the run-length
// encoded 4- and 8-bit files that common image tools write for palette
// pictures; IMG_LoadTGA_RW reads true-colour, grey and colour-mapped files,
// plain and RLE, with either vertical origin. The direct reader gives the
// same record for each (the same depth, alpha and widened channels), so a
// browser, which has no SDL2_image, reads what the desktops read.
//
// Checked before either runs: that the bytes are of the named format at
// all (a TGA has no magic number, so its header must make sense), that the
// header agrees with the file's length, and that the size lies within the
// library's limits, so that nothing is allocated that the file cannot
// justify. Palette pictures are expanded here, so that a palette index out
// of range is refused and TGA colour maps keep their alpha and their
// first-entry offset, which the loader ignores.
#include "image_codec.h"

// The browser build has no SDL: there the direct reader is the only one.
#ifndef ZEL_IMAGE_WITHOUT_SDL
#include <SDL.h>
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "zel.h"

namespace zel::platform {

namespace {

uint16_t le16(const unsigned char *p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Said of a file of no bytes, which is of no format at all.
const char kEmptyFile[] = "the file is empty";

bool withinLimits(long long width, long long height, std::string &reason) {
    if (width < 1 || height < 1) {
        reason = "the header gives an empty picture";
        return false;
    }
    if (width > ZEL_IMAGE_MAX_SIDE || height > ZEL_IMAGE_MAX_SIDE ||
        width * height > ZEL_IMAGE_MAX_PIXELS) {
        reason = "the picture is larger than the library's limit";
        return false;
    }
    return true;
}

// How a palette picture's indices become colours.
struct PaletteInfo {
    int first = 0;                         // the index of the first colour-map entry
    const unsigned char *alpha = nullptr;  // TGA 32-bit colour map: entry i's alpha at alpha[4 i]
};

#ifndef ZEL_IMAGE_WITHOUT_SDL
void releaseSdl(void *block) {
    SDL_free(block);
}
void releaseSdlSimd(void *block) {
    SDL_SIMDFree(block);
}
#endif

uint32_t load32(const unsigned char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(unsigned char *p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Copies a row of `width` pixels from `src` to `dst` with red and blue
// swapped (B, G, R (, A) to R, G, B (, A)); the two may be the same row.
void swapRedBluePortable(const unsigned char *src, unsigned char *dst, int width, int depth) {
    int x = 0;
    if (depth == 4) {
        for (; x < width; ++x, src += 4, dst += 4) {
            uint32_t w = load32(src);
            store32(dst, (w & 0xFF00FF00u) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16));
        }
        return;
    }
    for (; x + 4 <= width; x += 4, src += 12, dst += 12) {  // four pixels, three words
        uint32_t w0 = load32(src), w1 = load32(src + 4), w2 = load32(src + 8);
        store32(dst, ((w0 >> 16) & 0xFF) | (w0 & 0xFF00) | ((w0 & 0xFF) << 16) |
                         (((w1 >> 8) & 0xFF) << 24));
        store32(dst + 4,
                (w1 & 0xFF) | ((w0 >> 24) << 8) | ((w2 & 0xFF) << 16) | ((w1 >> 24) << 24));
        store32(dst + 8, ((w1 >> 16) & 0xFF) | ((w2 >> 24) << 8) | (w2 & 0xFF0000) |
                             (((w2 >> 8) & 0xFF) << 24));
    }
    for (; x < width; ++x, src += 3, dst += 3) {
        unsigned char b = src[0], g = src[1], r = src[2];
        dst[0] = r;
        dst[1] = g;
        dst[2] = b;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with SSSE3 byte shuffles: 16 bytes at a time.
__attribute__((target("ssse3"))) void swapRedBlueSsse3(const unsigned char *src, unsigned char *dst,
                                                       int width, int depth) {
    const size_t bytes = size_t(width) * size_t(depth);
    size_t i = 0;
    if (depth == 4) {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        for (; i + 16 <= bytes; i += 16)
            _mm_storeu_si128(
                reinterpret_cast<__m128i *>(dst + i),
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)),
                                 order));
    } else {
        // Five pixels (15 bytes) a step; the 16th byte is carried unchanged
        // and rewritten by the next step.
        const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        for (; i + 16 <= bytes; i += 15) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_shuffle_epi8(v, order));
        }
    }
    swapRedBluePortable(src + i, dst + i, width - int(i / size_t(depth)), depth);
}
#endif

void swapRedBlue(const unsigned char *src, unsigned char *dst, int width, int depth) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        swapRedBlueSsse3(src, dst, width, depth);
        return;
    }
#endif
    swapRedBluePortable(src, dst, width, depth);
}

#ifndef ZEL_IMAGE_WITHOUT_SDL
// Takes over the pixels of a B, G, R (, A) surface whose rows already have
// the record's length: the channels are swapped and the rows reversed in
// place, with no copy of the picture.
bool adoptSurfacePixels(SDL_Surface *surface, int depth, DecodedImage &image) {
    const int width = surface->w, height = surface->h;
    const size_t stride = imageRowBytes(width, depth);
    if (surface->pitch < 0 || size_t(surface->pitch) != stride || (surface->flags & SDL_PREALLOC) ||
        SDL_MUSTLOCK(surface))
        return false;
    unsigned char *spare = static_cast<unsigned char *>(std::malloc(stride));
    if (!spare) return false;
    auto *pixels = static_cast<unsigned char *>(surface->pixels);
    const size_t used = size_t(width) * size_t(depth);
    // Rows top and bottom trade places, swapped on the way.
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        unsigned char *a = pixels + size_t(top) * stride, *b = pixels + size_t(bottom) * stride;
        if (top == bottom) {
            swapRedBlue(a, a, width, depth);
        } else {
            swapRedBlue(a, spare, width, depth);
            swapRedBlue(b, a, width, depth);
            std::memcpy(b, spare, used);
        }
        if (used < stride) {
            std::memset(a + used, 0, stride - used);
            std::memset(b + used, 0, stride - used);
        }
    }
    std::free(spare);
    image.release = (surface->flags & SDL_SIMD_ALIGNED) ? releaseSdlSimd : releaseSdl;
    surface->pixels = nullptr;  // the surface record goes; its pixels stay
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.pixels = pixels;
    return true;
}

// Copies an SDL surface into a ZelImage pixel block (palette pictures and
// the formats SDL converts first), or adopts its pixels where they need no
// copy.
bool fromSurface(SDL_Surface *surface, int depth, const PaletteInfo &palette, DecodedImage &image,
                 std::string &reason) {
    const int width = surface->w, height = surface->h;
    const size_t stride = imageRowBytes(width, depth);
    SDL_Surface *converted = nullptr;
    const Uint32 format = surface->format->format;
    const bool indexed = format == SDL_PIXELFORMAT_INDEX8;
    // BGR24 and 32-bit B, G, R, A in memory are read directly; anything
    // else is converted by SDL first.
    const bool bgr = format == SDL_PIXELFORMAT_BGR24;
    const bool bgra = format == SDL_PIXELFORMAT_BGRA32 ||
                      (format == SDL_PIXELFORMAT_ARGB8888 && SDL_BYTEORDER == SDL_LIL_ENDIAN);
    if ((bgr && depth == 3) || (bgra && depth == 4)) {
        if (adoptSurfacePixels(surface, depth, image)) return true;
    }
    if (!indexed && !bgr && !bgra) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGRA32, 0);
        if (!converted) {
            reason = SDL_GetError();
            return false;
        }
        surface = converted;
    }
    unsigned char *pixels = static_cast<unsigned char *>(std::malloc(stride * size_t(height)));
    if (!pixels) {
        if (converted) SDL_FreeSurface(converted);
        reason = "out of memory";
        return false;
    }
    const SDL_Palette *colors = surface->format->palette;
    const int colorCount = colors ? colors->ncolors : 0;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        // Surfaces run top row first; the record runs bottom row first.
        const unsigned char *src = static_cast<const unsigned char *>(surface->pixels) +
                                   size_t(y) * size_t(surface->pitch);
        unsigned char *dst = pixels + size_t(height - 1 - y) * stride;
        if (indexed) {
            for (int x = 0; x < width; ++x) {
                int entry = int(src[x]) - palette.first;
                if (entry < 0 || entry >= colorCount) {
                    ok = false;
                    break;
                }
                const SDL_Color &c = colors->colors[entry];
                dst[0] = c.r;
                dst[1] = c.g;
                dst[2] = c.b;
                if (depth == 4) dst[3] = palette.alpha ? palette.alpha[size_t(entry) * 4] : 255;
                dst += depth;
            }
        } else if (bgr) {
            for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else if (depth == 4) {
            for (int x = 0; x < width; ++x, src += 4, dst += 4) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = src[3];
            }
        } else {
            for (int x = 0; x < width; ++x, src += 4, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        // Fill bytes at the row's end are zero, so that equal pictures give
        // equal blocks.
        size_t used = size_t(width) * size_t(depth);
        if (used < stride)
            std::memset(pixels + size_t(height - 1 - y) * stride + used, 0, stride - used);
    }
    if (converted) SDL_FreeSurface(converted);
    if (!ok) {
        std::free(pixels);
        reason = "a pixel names a colour outside the palette";
        return false;
    }
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.pixels = pixels;
    image.release = releaseMalloc;
    return true;
}

using Loader = SDL_Surface *(*)(SDL_RWops *);

// A decoded surface is freed however decoding ends: the reasons of its
// failures are strings, which need memory.
struct FreeSurface {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using SurfaceOwner = std::unique_ptr<SDL_Surface, FreeSurface>;

SDL_Surface *runLoader(Loader loader, const unsigned char *bytes, size_t size,
                       std::string &reason) {
    SDL_RWops *source = SDL_RWFromConstMem(bytes, int(size));
    if (!source) {
        reason = SDL_GetError();
        return nullptr;
    }
    SDL_Surface *surface = loader(source);
    SDL_RWclose(source);
    if (!surface) reason = IMG_GetError();
    return surface;
}

// True when every alpha byte of a 32-bit B, G, R, A surface is opaque.
bool allOpaque(const SDL_Surface *surface) {
    for (int y = 0; y < surface->h; ++y) {
        const unsigned char *row = static_cast<const unsigned char *>(surface->pixels) +
                                   size_t(y) * size_t(surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

#endif

// Walks the codes of a run-length encoded BMP (4 or 8 bits a pixel, rows
// bottom first): every run, copied run and skip must stay inside the
// picture, and the data must end the picture before it ends itself. SDL's
// reader clips such runs silently; a file that has them is broken.
bool rleStaysInside(const unsigned char *data, size_t size, long long width, long long height,
                    unsigned bits, std::string &reason) {
    // Writers encode a row's fill pixels too (ImageMagick does): a row may
    // run on to a multiple of 4 pixels. Not further, even in a 4-bit file
    // whose rows hold up to 7 fill pixels: SDL's reader keeps rows of a
    // multiple of 4 pixels and puts the pixels past one in the next row.
    const long long rowPixels = (width + 3) / 4 * 4;
    long long x = 0, y = 0;
    size_t at = 0;
    reason = "BMP run-length data runs past the end of the picture";
    while (true) {
        if (size - at < 2) {  // the loader wants the end code even after the last row
            reason = "the BMP run-length data is cut short";
            return false;
        }
        const unsigned count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one colour (or two alternating)
            if (y >= height || x + count > rowPixels) return false;
            x += count;
        } else if (code == 0) {  // end of line
            x = 0;
            if (++y > height) return false;
        } else if (code == 1) {  // end of bitmap
            return true;
        } else if (code == 2) {  // skip right and up
            if (size - at < 2) {
                reason = "the BMP run-length data is cut short";
                return false;
            }
            x += data[at];
            y += data[at + 1];
            at += 2;
            if (x > rowPixels || y > height || (y == height && x > 0)) return false;
        } else {  // `code` pixels copied as they are, padded to 2 bytes
            size_t bytes = bits == 8 ? code : (code + 1) / 2;
            bytes += bytes & 1;
            if (y >= height || x + code > rowPixels) return false;
            if (size - at < bytes) {
                reason = "the BMP run-length data is cut short";
                return false;
            }
            at += bytes;
            x += code;
        }
    }
}

// A few rows a read: small enough to stay in the cache between the read
// and the conversion, large enough that the reads cost little.
constexpr size_t kRowsChunkBytes = 128 * 1024;

// Reads `height` rows of `fileRow` bytes from `dataOffset` on (the caller
// has checked that they lie in the file; the last may stop short of its
// fill bytes) and converts each into its row of a record of `depth`, in
// one pass: `convert(src, dst)` writes a row's pixels, or returns false to
// give up (setting the reason when the file is at fault). `topFirst`: the
// file's first row is the picture's top row (the record runs bottom row
// first).
template <class Convert>
bool readRows(ImageSource &source, size_t dataOffset, size_t fileRow, int width, int height,
              bool topFirst, int depth, Convert convert, DecodedImage &image, std::string &reason) {
    const size_t stride = imageRowBytes(width, depth), used = size_t(width) * size_t(depth);
    auto *pixels = static_cast<unsigned char *>(std::malloc(stride * size_t(height)));
    if (!pixels) {
        reason = "out of memory";
        return false;
    }
    const int chunkRows = int(std::max<size_t>(1, kRowsChunkBytes / fileRow));
    for (int y = 0; y < height;) {
        const int rows = std::min(chunkRows, height - y);
        const size_t at = dataOffset + size_t(y) * fileRow;
        const unsigned char *src =
            source.view(at, std::min(size_t(rows) * fileRow, source.size() - at), reason);
        if (!src) {
            std::free(pixels);
            return false;
        }
        for (int r = 0; r < rows; ++r, ++y, src += fileRow) {
            unsigned char *dst = pixels + size_t(topFirst ? height - 1 - y : y) * stride;
            if (!convert(src, dst)) {
                std::free(pixels);
                return false;
            }
            // Fill bytes at the row's end are zero, so that equal pictures
            // give equal blocks.
            if (used < stride) std::memset(dst + used, 0, stride - used);
        }
    }
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.pixels = pixels;
    image.release = releaseMalloc;
    return true;
}

// Writes `width` pixels of a row, `colour(x)` (R, G, B, A in memory order),
// at `depth` 3 or 4: at depth 3 four bytes a pixel, the fourth overwritten
// by the next, the last pixel's three bytes alone (the next row may be
// written already).
template <class Colour>
inline void putRow(unsigned char *dst, int width, int depth, Colour colour) {
    if (width < 1) return;
    if (depth == 4) {
        for (int x = 0; x < width; ++x, dst += 4) store32(dst, colour(x));
        return;
    }
    int x = 0;
    for (; x + 1 < width; ++x, dst += 3) store32(dst, colour(x));
    const uint32_t last = colour(x);
    std::memcpy(dst, &last, 3);
}

// B, G, R, X rows to R, G, B: the fourth byte dropped.
void bgrxToRgbPortable(const unsigned char *src, unsigned char *dst, int width) {
    putRow(dst, width, 3, [src](int x) {
        const uint32_t w = load32(src + 4 * x);
        return (w & 0xFF00FF00u) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16);
    });
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four pixels a step; each 16-byte store runs 4 bytes past its 12, which
// the next step overwrites, so the last two to five pixels are left to the
// portable loop (the next row may be written already).
__attribute__((target("ssse3"))) void bgrxToRgbSsse3(const unsigned char *src, unsigned char *dst,
                                                     int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(dst + 3 * x),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 4 * x)),
                             order));
    bgrxToRgbPortable(src + 4 * x, dst + 3 * x, width - x);
}
#endif

void bgrxToRgb(const unsigned char *src, unsigned char *dst, int width) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        bgrxToRgbSsse3(src, dst, width);
        return;
    }
#endif
    bgrxToRgbPortable(src, dst, width);
}

// Colours of palette indices, built once into the record's layout: entry
// `i` for the index byte `i`; `valid[i]` false for an index that names no
// colour.
struct IndexTable {
    uint32_t colour[256] = {};
    bool valid[256] = {};
    bool allValid = false;
    void set(unsigned index, const unsigned char rgba[4]) {
        std::memcpy(&colour[index], rgba, 4);
        valid[index] = true;
    }
    void seal() {
        allValid = std::all_of(valid, valid + 256, [](bool v) { return v; });
    }
    // One byte an index to `depth` 3 or 4; false when one names no colour.
    bool expand(const unsigned char *src, unsigned char *dst, int width, int depth) const {
        if (!allValid) {
            bool ok = true;
            for (int x = 0; x < width; ++x) ok &= valid[src[x]];
            if (!ok) return false;
        }
        putRow(dst, width, depth, [this, src](int x) { return colour[src[x]]; });
        return true;
    }
};

// One channel of a bit-field pixel: the mask's lowest run of bits, widened
// to 8 bits as SDL's conversion widens them (n bits v to v * 255 / (2^n - 1)
// rounded down, except that the green of R5 G6 B5 pixels comes from a table
// a touch lower, where 63 gives 254), or narrowed to its top 8 bits.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0, bits = 0;
    bool sdl565Green = false;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
        mask = ((bits == 32 ? 0u : (1u << bits)) - 1u) << shift;
        if (bits == 32) mask = 0xFFFFFFFFu;
    }
    unsigned char get(uint32_t pixel, unsigned char absent) const {
        if (!bits) return absent;
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return (unsigned char)(v >> (bits - 8));
        if (bits == 5) return (unsigned char)(v * 255 / 31);
        if (bits == 6) return (unsigned char)(sdl565Green ? v * 97 / 24 : v * 255 / 63);
        return (unsigned char)(v * 255 / ((1u << bits) - 1));
    }
};

struct BitFields {
    Channel r, g, b, a;
};

// The bit-field layouts a BMP file may use (the packed pixel formats SDL
// knows; the loaders refuse any other): R, G, B, A masks.
bool knownBitFields(unsigned bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    static const uint32_t k16[][4] = {
        {0x7C00, 0x03E0, 0x001F, 0},      {0x001F, 0x03E0, 0x7C00, 0},
        {0xF800, 0x07E0, 0x001F, 0},      {0x001F, 0x07E0, 0xF800, 0},
        {0x0F00, 0x00F0, 0x000F, 0xF000}, {0xF000, 0x0F00, 0x00F0, 0x000F},
        {0x000F, 0x00F0, 0x0F00, 0xF000}, {0x00F0, 0x0F00, 0xF000, 0x000F},
        {0x7C00, 0x03E0, 0x001F, 0x8000}, {0xF800, 0x07C0, 0x003E, 0x0001},
        {0x001F, 0x03E0, 0x7C00, 0x8000}, {0x003E, 0x07C0, 0xF800, 0x0001},
    };
    static const uint32_t k32[][4] = {
        {0xFF0000, 0xFF00, 0xFF, 0},
        {0xFF000000u, 0xFF0000, 0xFF00, 0},
        {0xFF, 0xFF00, 0xFF0000, 0},
        {0xFF00, 0xFF0000, 0xFF000000u, 0},
        {0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
        {0xFF000000u, 0xFF0000, 0xFF00, 0xFF},
        {0xFF, 0xFF00, 0xFF0000, 0xFF000000u},
        {0xFF00, 0xFF0000, 0xFF000000u, 0xFF},
        {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u},
    };
    const uint32_t(*table)[4] = bits == 16 ? k16 : k32;
    const size_t n = bits == 16 ? sizeof k16 / sizeof k16[0] : sizeof k32 / sizeof k32[0];
    for (size_t i = 0; i < n; ++i)
        if (table[i][0] == r && table[i][1] == g && table[i][2] == b && table[i][3] == a)
            return true;
    return false;
}

const char kOutsidePalette[] = "a pixel names a colour outside the palette";

struct BmpLayout {
    size_t dataOffset = 0;
    size_t paletteOffset = 0;
    unsigned paletteEntry = 4, colours = 0;
    int width = 0, height = 0;
    bool topDown = false;
    unsigned bitCount = 0, compression = 0;
    BitFields fields;
};

// A run-length encoded BMP (4 or 8 bits, rows bottom first) from the whole
// file (`bytes`, `size`), whose lengths the caller has checked: the palette
// lies in the file and the codes stay inside the picture. Straight into a
// record of depth 3.
bool readBmpRle(const unsigned char *bytes, size_t size, const BmpLayout &f, DecodedImage &image,
                std::string &reason) {
    IndexTable table;
    for (unsigned i = 0; i < f.colours; ++i) {
        const unsigned char *e = bytes + f.paletteOffset + size_t(i) * f.paletteEntry;
        const unsigned char rgba[4] = {e[2], e[1], e[0], 255};
        table.set(i, rgba);
    }
    const size_t stride = imageRowBytes(f.width, 3), used = size_t(f.width) * 3;
    auto *pixels = static_cast<unsigned char *>(std::malloc(stride * size_t(f.height)));
    if (!pixels) {
        reason = "out of memory";
        return false;
    }
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(pixels, &std::free);
    // Pixels the codes skip keep index 0 (there is always an entry 0).
    for (int y = 0; y < f.height; ++y) {
        unsigned char *row = pixels + size_t(y) * stride;
        putRow(row, f.width, 3, [&](int) { return table.colour[0]; });
        if (used < stride) std::memset(row + used, 0, stride - used);
    }
    const unsigned char *data = bytes + f.dataOffset;
    const size_t dataSize = size - f.dataOffset;
    const bool four = f.compression == 2;
    long long x = 0, y = 0;
    size_t at = 0;
    // `count` pixels from x on in row y, index `index(i)` for the i-th;
    // those past the row's end (up to its multiple of 4 pixels) are dropped.
    auto put = [&](unsigned count, auto index) {
        const long long end = std::min<long long>(x + count, y < f.height ? f.width : x);
        if (end > x) {
            unsigned char *dst = pixels + size_t(y) * stride + size_t(x) * 3;
            for (unsigned i = 0; x + i < end; ++i, dst += 3) {
                const unsigned v = index(i);
                if (!table.valid[v]) return false;
                std::memcpy(dst, &table.colour[v], 3);
            }
        }
        x += count;
        return true;
    };
    while (dataSize - at >= 2) {
        const unsigned count = data[at], code = data[at + 1];
        at += 2;
        bool ok = true;
        if (count > 0) {
            ok = four ? put(count, [code](unsigned i) { return (i & 1) ? code & 15 : code >> 4; })
                      : put(count, [code](unsigned) { return code; });
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (dataSize - at < 2) break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            size_t length = four ? (code + 1) / 2 : code;
            length += length & 1;
            if (dataSize - at < length) break;
            const unsigned char *run = data + at;
            ok = four ? put(code,
                            [run](unsigned i) {
                                return (i & 1) ? run[i / 2] & 15u : unsigned(run[i / 2] >> 4);
                            })
                      : put(code, [run](unsigned i) { return unsigned(run[i]); });
            at += length;
        }
        if (!ok) {
            reason = kOutsidePalette;
            return false;
        }
    }
    image.width = f.width;
    image.height = f.height;
    image.depth = 3;
    image.pixels = owner.release();
    image.release = releaseMalloc;
    return true;
}

// A TGA colour-map entry or 15/16/24/32-bit pixel at `p` as R, G, B, A.
// The loader widens a 5-bit channel of a pixel as SDL's conversion does,
// and of a colour-map entry by a plain shift (31 gives 248).
inline void tgaColour(const unsigned char *p, unsigned bits, bool mapEntry, unsigned char *dst) {
    if (bits <= 16) {
        const unsigned v = le16(p);
        static const Channel r(0x7C00), g(0x03E0), b(0x001F);
        if (mapEntry) {
            dst[0] = (unsigned char)(((v >> 10) & 31) << 3);
            dst[1] = (unsigned char)(((v >> 5) & 31) << 3);
            dst[2] = (unsigned char)((v & 31) << 3);
        } else {
            dst[0] = r.get(v, 0);
            dst[1] = g.get(v, 0);
            dst[2] = b.get(v, 0);
        }
        dst[3] = 255;
        return;
    }
    dst[0] = p[2];
    dst[1] = p[1];
    dst[2] = p[0];
    dst[3] = bits == 32 ? p[3] : 255;
}

struct TgaLayout {
    size_t mapOffset = 0, dataOffset = 0;
    unsigned kind = 0, pixelBits = 0, mapFirst = 0, mapLength = 0, mapBits = 0;
    int width = 0, height = 0;
    bool rle = false, topFirst = false;
};

// R, G, B, A of a bit-field pixel, in memory order.
inline uint32_t fieldColour(const BitFields &f, uint32_t v) {
    const unsigned char c[4] = {f.r.get(v, 0), f.g.get(v, 0), f.b.get(v, 0), f.a.get(v, 255)};
    uint32_t out;
    std::memcpy(&out, c, 4);
    return out;
}

// An uncompressed BMP, a few rows at a time from the source straight into
// the record at its depth (the caller has checked that the rows lie in the
// file): palette indices through a table built once, 16-bit pixels through
// a table of every value where the picture repays it, B, G, R (, A) bytes
// by a swizzle.
bool readBmpRows(ImageSource &source, const BmpLayout &f, DecodedImage &image,
                 std::string &reason) {
    const size_t rowBytes = ((size_t(f.width) * f.bitCount + 31) / 32) * 4;
    const int width = f.width;
    auto rows = [&](int depth, auto convert) {
        return readRows(source, f.dataOffset, rowBytes, width, f.height, f.topDown, depth, convert,
                        image, reason);
    };
    if (f.bitCount <= 8) {
        IndexTable table;
        const unsigned char *entries =
            source.view(f.paletteOffset, size_t(f.colours) * f.paletteEntry, reason);
        if (!entries) return false;
        for (unsigned i = 0; i < f.colours; ++i) {
            const unsigned char *e = entries + size_t(i) * f.paletteEntry;
            const unsigned char rgba[4] = {e[2], e[1], e[0], 255};
            table.set(i, rgba);
        }
        table.seal();
        const unsigned bits = f.bitCount;
        std::unique_ptr<unsigned char[]> indices;
        if (bits < 8) {
            indices.reset(new (std::nothrow) unsigned char[size_t(width)]);
            if (!indices) {
                reason = "out of memory";
                return false;
            }
        }
        return rows(3, [&](const unsigned char *src, unsigned char *dst) {
            if (bits < 8) {  // the leftmost pixel in the highest bits
                for (int x = 0; x < width; ++x) {
                    const unsigned bit = unsigned(x) * bits;
                    indices[size_t(x)] =
                        (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                }
                src = indices.get();
            }
            if (table.expand(src, dst, width, 3)) return true;
            reason = kOutsidePalette;
            return false;
        });
    }
    if (f.bitCount == 24)
        return rows(3, [&](const unsigned char *src, unsigned char *dst) {
            swapRedBlue(src, dst, width, 3);
            return true;
        });
    const int depth = f.fields.a.bits ? 4 : 3;
    if (f.bitCount == 16) {
        std::unique_ptr<uint32_t[]> table;
        if (size_t(width) * size_t(f.height) >= 65536) {
            table.reset(new (std::nothrow) uint32_t[65536]);
            if (table)
                for (uint32_t v = 0; v < 65536; ++v) table[v] = fieldColour(f.fields, v);
        }
        return rows(depth, [&](const unsigned char *src, unsigned char *dst) {
            if (table)
                putRow(dst, width, depth, [&](int x) { return table[le16(src + 2 * x)]; });
            else
                putRow(dst, width, depth,
                       [&](int x) { return fieldColour(f.fields, le16(src + 2 * x)); });
            return true;
        });
    }
    const bool bgra = f.fields.r.mask == 0xFF0000 && f.fields.g.mask == 0xFF00 &&
                      f.fields.b.mask == 0xFF &&
                      (f.fields.a.mask == 0xFF000000u || !f.fields.a.bits);
    if (!bgra)
        return rows(depth, [&](const unsigned char *src, unsigned char *dst) {
            putRow(dst, width, depth,
                   [&](int x) { return fieldColour(f.fields, le32(src + 4 * x)); });
            return true;
        });
    if (f.compression != 0)
        return rows(depth, [&](const unsigned char *src, unsigned char *dst) {
            if (depth == 4)
                swapRedBlue(src, dst, width, 4);
            else
                bgrxToRgb(src, dst, width);
            return true;
        });
    // Without masks the fourth byte may or may not be alpha: all zero is
    // taken as unused, and opaque is no alpha. Read as B, G, R, X until a
    // row shows both a byte that is not 0 and one that is not 255, then
    // again with alpha.
    unsigned char all = 255, any = 0;
    bool alpha = false;
    if (rows(3, [&](const unsigned char *src, unsigned char *dst) {
            for (int x = 0; x < width; ++x) {
                all &= src[4 * x + 3];
                any |= src[4 * x + 3];
            }
            if (all != 255 && any != 0) {
                alpha = true;
                return false;
            }
            bgrxToRgb(src, dst, width);
            return true;
        }))
        return true;
    if (!alpha) return false;
    return rows(4, [&](const unsigned char *src, unsigned char *dst) {
        swapRedBlue(src, dst, width, 4);
        return true;
    });
}

// The colours of a TGA colour map (`map`, f.mapLength entries of
// f.mapBits) by index byte: an index names entry index - first of the map.
IndexTable tgaMapTable(const unsigned char *map, const TgaLayout &f) {
    const size_t entry = (f.mapBits + 7) / 8;
    IndexTable table;
    for (unsigned i = 0; i < f.mapLength; ++i) {
        unsigned char rgba[4];
        tgaColour(map + i * entry, f.mapBits, true, rgba);
        table.set(f.mapFirst + i, rgba);
    }
    table.seal();
    return table;
}

// A 15/16-bit TGA pixel's value as R, G, B, A in memory order.
uint32_t tga16Colour(uint32_t v) {
    const unsigned char p[2] = {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)};
    unsigned char rgba[4];
    tgaColour(p, 16, false, rgba);
    uint32_t out;
    std::memcpy(&out, rgba, 4);
    return out;
}

// An uncompressed colour-mapped or 15/16-bit TGA, a few rows at a time
// from the source straight into the record: indices through a table of
// the map's colours, built once; 16-bit pixels through a table of every
// value where the picture repays it.
bool readTgaRows(ImageSource &source, const TgaLayout &f, DecodedImage &image,
                 std::string &reason) {
    const int width = f.width;
    const size_t pixelBytes = (f.pixelBits + 7) / 8;
    auto rows = [&](int depth, auto convert) {
        return readRows(source, f.dataOffset, size_t(width) * pixelBytes, width, f.height,
                        f.topFirst, depth, convert, image, reason);
    };
    if (f.kind == 1) {
        const unsigned char *map =
            source.view(f.mapOffset, f.mapLength * ((f.mapBits + 7) / 8), reason);
        if (!map) return false;
        const IndexTable table = tgaMapTable(map, f);
        const int depth = f.mapBits == 32 ? 4 : 3;
        return rows(depth, [&](const unsigned char *src, unsigned char *dst) {
            if (table.expand(src, dst, width, depth)) return true;
            reason = kOutsidePalette;
            return false;
        });
    }
    std::unique_ptr<uint32_t[]> table;
    if (size_t(width) * size_t(f.height) >= 65536) {
        table.reset(new (std::nothrow) uint32_t[65536]);
        if (table)
            for (uint32_t v = 0; v < 65536; ++v) table[v] = tga16Colour(v);
    }
    return rows(3, [&](const unsigned char *src, unsigned char *dst) {
        if (table)
            putRow(dst, width, 3, [&](int x) { return table[le16(src + 2 * x)]; });
        else
            putRow(dst, width, 3, [&](int x) { return tga16Colour(le16(src + 2 * x)); });
        return true;
    });
}

// A run-length encoded TGA from the whole file, whose packets the caller
// has walked (they lie in the file and cover the picture exactly), straight
// into the record at its depth: each packet's colour found once, by
// `colourOf(p, colour)` (false for an index that names no colour).
template <class ColourOf>
bool readTgaRuns(const unsigned char *bytes, size_t size, const TgaLayout &f, int depth,
                 ColourOf colourOf, DecodedImage &image, std::string &reason) {
    const size_t stride = imageRowBytes(f.width, depth), used = size_t(f.width) * size_t(depth);
    auto *pixels = static_cast<unsigned char *>(std::malloc(stride * size_t(f.height)));
    if (!pixels) {
        reason = "out of memory";
        return false;
    }
    std::unique_ptr<unsigned char, decltype(&std::free)> owner(pixels, &std::free);
    const size_t pixelBytes = (f.pixelBits + 7) / 8;
    int fileRow = 0, x = 0;
    unsigned char *dst = pixels + size_t(f.topFirst ? f.height - 1 : 0) * stride;
    // One pixel at the next place; rows end with zero fill bytes.
    auto put = [&](uint32_t colour) {
        if (depth == 4 || x + 1 < f.width)
            store32(dst, colour);
        else
            std::memcpy(dst, &colour, 3);
        dst += depth;
        if (++x < f.width) return;
        if (used < stride) std::memset(dst, 0, stride - used);
        x = 0;
        if (++fileRow < f.height)
            dst = pixels + size_t(f.topFirst ? f.height - 1 - fileRow : fileRow) * stride;
    };
    size_t at = f.dataOffset;
    while (fileRow < f.height) {
        if (at >= size) break;  // the caller's walk rules this out
        const unsigned char packet = bytes[at++];
        const int count = (packet & 0x7F) + 1;
        const bool repeat = (packet & 0x80) != 0;
        if (size - at < (repeat ? 1 : size_t(count)) * pixelBytes) break;  // as above
        uint32_t colour = 0;
        for (int k = 0; k < count && fileRow < f.height; ++k) {
            if ((!repeat || k == 0) &&
                !colourOf(bytes + at + (repeat ? 0 : size_t(k) * pixelBytes), colour)) {
                reason = kOutsidePalette;
                return false;
            }
            put(colour);
        }
        at += (repeat ? 1 : size_t(count)) * pixelBytes;
    }
    if (fileRow < f.height) {
        reason = "the TGA file is shorter than its header says";
        return false;
    }
    image.width = f.width;
    image.height = f.height;
    image.depth = depth;
    image.pixels = owner.release();
    image.release = releaseMalloc;
    return true;
}

bool readTgaRle(const unsigned char *bytes, size_t size, const TgaLayout &f, DecodedImage &image,
                std::string &reason) {
    if (f.kind == 1) {
        const IndexTable table = tgaMapTable(bytes + f.mapOffset, f);
        return readTgaRuns(
            bytes, size, f, f.mapBits == 32 ? 4 : 3,
            [&table](const unsigned char *p, uint32_t &colour) {
                colour = table.colour[p[0]];
                return table.valid[p[0]];
            },
            image, reason);
    }
    if (f.kind == 3)
        return readTgaRuns(
            bytes, size, f, 3,
            [](const unsigned char *p, uint32_t &colour) {
                const unsigned char rgba[4] = {p[0], p[0], p[0], 255};
                std::memcpy(&colour, rgba, 4);
                return true;
            },
            image, reason);
    if (f.pixelBits <= 16)
        return readTgaRuns(
            bytes, size, f, 3,
            [](const unsigned char *p, uint32_t &colour) {
                colour = tga16Colour(le16(p));
                return true;
            },
            image, reason);
    const bool alpha = f.pixelBits == 32;
    return readTgaRuns(
        bytes, size, f, alpha ? 4 : 3,
        [alpha](const unsigned char *p, uint32_t &colour) {
            const unsigned char rgba[4] = {p[2], p[1], p[0], alpha ? p[3] : (unsigned char)255};
            std::memcpy(&colour, rgba, 4);
            return true;
        },
        image, reason);
}

}  // namespace

namespace {

// Where there is no SDL2_image the direct reader reads every file.
bool readsDirectly(DecodePath path) {
#ifdef ZEL_IMAGE_WITHOUT_SDL
    (void)path;
    return true;
#else
    return path == DecodePath::direct;
#endif
}

}  // namespace

// The longest BMP header read: file header and the largest info header.
constexpr size_t kBmpHeaderBytes = 14 + 124;

bool decodeBmp(ImageSource &source, DecodedImage &image, std::string &reason, DecodePath path) {
    image = DecodedImage();
    const size_t size = source.size();
    if (size == 0) {
        reason = kEmptyFile;
        return false;
    }
    // The checks below read the headers only (lengths, not palette bytes):
    // a copy of the file's start serves them.
    unsigned char bytes[kBmpHeaderBytes] = {};
    const size_t headerBytes = std::min(size, kBmpHeaderBytes);
    if (const unsigned char *start = source.view(0, headerBytes, reason))
        std::memcpy(bytes, start, headerBytes);
    else
        return false;
    if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
        reason = "not a BMP file";
        return false;
    }
    const uint32_t dataOffset = le32(bytes + 10);
    const uint32_t headerSize = le32(bytes + 14);
    long long width = 0, height = 0;
    unsigned bitCount = 0, compression = 0, colorsUsed = 0, paletteEntry = 4;
    if (headerSize == 12) {  // OS/2 1.x: 16-bit sides, 3-byte palette entries
        width = le16(bytes + 18);
        height = le16(bytes + 20);
        bitCount = le16(bytes + 24);
        paletteEntry = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (size < 14 + size_t(headerSize)) {
            reason = "the BMP header is cut short";
            return false;
        }
        width = int32_t(le32(bytes + 18));
        height = int32_t(le32(bytes + 22));
        bitCount = le16(bytes + 28);
        compression = le32(bytes + 30);
        colorsUsed = le32(bytes + 46);
    } else {
        reason = "unknown BMP header";
        return false;
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!withinLimits(width, height, reason)) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        reason = "unsupported BMP pixel size";
        return false;
    }
    const bool rle = compression == 1 || compression == 2;
    if (!(compression == 0 || (compression == 1 && bitCount == 8) ||
          (compression == 2 && bitCount == 4) ||
          (compression == 3 && (bitCount == 16 || bitCount == 32))) ||
        (rle && topDown)) {
        reason = "unsupported BMP compression";
        return false;
    }
    if (dataOffset >= size) {
        reason = "the BMP file holds no pixels";
        return false;
    }
    const size_t data = size - dataOffset;
    // The pixels start after the file header, the info header, the three
    // masks that follow a 40-byte header in a bit-field file, and the
    // palette: an offset that points back into those would read them as
    // pixels.
    size_t headersEnd = 14 + size_t(headerSize);
    if (headerSize == 40 && compression == 3) headersEnd += 12;
    if (bitCount <= 8) {
        const unsigned maxColors = 1u << bitCount;
        if (colorsUsed == 0) colorsUsed = maxColors;
        if (colorsUsed > maxColors || headersEnd + size_t(colorsUsed) * paletteEntry > size) {
            reason = "the BMP palette does not fit the file";
            return false;
        }
        headersEnd += size_t(colorsUsed) * paletteEntry;
    }
    if (dataOffset < headersEnd) {
        reason = "the BMP pixel data starts inside its headers";
        return false;
    }
    BitFields fields;
    if (compression == 3) {  // masks after a 40-byte header or in a longer one
        const uint32_t r = le32(bytes + 54), g = le32(bytes + 58), b = le32(bytes + 62);
        const uint32_t a = headerSize >= 56 ? le32(bytes + 66) : 0;
        if (!(r | g | b)) {  // no masks: the usual layout of bit-field files
            fields = bitCount == 16
                         ? BitFields{Channel(0xF800), Channel(0x07E0), Channel(0x001F), Channel()}
                         : BitFields{Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel()};
            fields.g.sdl565Green = bitCount == 16;
        } else if (knownBitFields(bitCount, r, g, b, a)) {
            fields = {Channel(r), Channel(g), Channel(b), Channel(a)};
            fields.g.sdl565Green = r == 0xF800 && g == 0x07E0 && b == 0x001F;
        } else {
            reason = "unsupported BMP bit fields";
            return false;
        }
    } else if (bitCount == 16) {
        fields = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
    } else if (bitCount == 32) {
        fields = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0xFF000000u)};
    }
    BmpLayout layout;
    layout.dataOffset = dataOffset;
    layout.paletteOffset = 14 + size_t(headerSize);
    layout.paletteEntry = paletteEntry;
    layout.colours = colorsUsed;
    layout.width = int(width);
    layout.height = int(height);
    layout.topDown = topDown;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.fields = fields;
    const size_t rowBytes = ((size_t(width) * bitCount + 31) / 32) * 4;
    if (rle) {
        // An RLE run of two bytes covers at most 255 pixels; allow skips
        // (deltas) generously, but not a picture from nothing.
        if (size_t(width * height) > data * 2048) {
            reason = "the BMP header claims more pixels than its data can hold";
            return false;
        }
    } else {
        // The loader reads every row whole, the last one's fill bytes too.
        const size_t lastRow = bitCount >= 8 ? rowBytes : (size_t(width) * bitCount + 7) / 8;
        if (rowBytes * size_t(height - 1) + lastRow > data) {
            reason = "the BMP file is shorter than its header says";
            return false;
        }
        if (readsDirectly(path)) return readBmpRows(source, layout, image, reason);
    }
    const unsigned char *whole = source.view(0, size, reason);
    if (!whole) return false;
    if (rle && !rleStaysInside(whole + dataOffset, data, width, height, bitCount, reason))
        return false;
#ifndef ZEL_IMAGE_WITHOUT_SDL
    if (path == DecodePath::direct)
#endif
        return readBmpRle(whole, size, layout, image, reason);
#ifndef ZEL_IMAGE_WITHOUT_SDL
    SurfaceOwner owner(runLoader(IMG_LoadBMP_RW, whole, size, reason));
    SDL_Surface *surface = owner.get();
    if (!surface) return false;
    int depth = surface->format->Amask ? 4 : 3;
    // A 32-bit file without masks may or may not use its fourth byte as
    // alpha; SDL makes it opaque when it is all zero. Opaque is no alpha.
    if (depth == 4 && compression == 0 &&
        (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
         surface->format->format == SDL_PIXELFORMAT_BGRA32) &&
        allOpaque(surface))
        depth = 3;
    return fromSurface(surface, depth, PaletteInfo(), image, reason);
#endif
}

bool decodeTga(ImageSource &source, DecodedImage &image, std::string &reason, DecodePath path) {
    image = DecodedImage();
    const size_t size = source.size();
    if (size == 0) {
        reason = kEmptyFile;
        return false;
    }
    if (size < 18) {
        reason = "not a TGA file";
        return false;
    }
    unsigned char header[18];
    if (const unsigned char *start = source.view(0, 18, reason))
        std::memcpy(header, start, 18);
    else
        return false;
    const unsigned char *bytes = header;
    const unsigned idLength = bytes[0], hasMap = bytes[1], type = bytes[2];
    const unsigned mapFirst = le16(bytes + 3), mapLength = le16(bytes + 5), mapBits = bytes[7];
    const long long width = le16(bytes + 12), height = le16(bytes + 14);
    const unsigned pixelBits = bytes[16], descriptor = bytes[17];
    const bool rle = type >= 9;
    const unsigned kind = rle ? type - 8 : type;  // 1 colour-mapped, 2 true-colour, 3 grey
    const bool mapBitsValid = mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32;
    bool sane = hasMap <= 1 &&
                (type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11);
    if (sane && hasMap) sane = mapBitsValid && mapLength >= 1;
    if (sane && kind == 1) sane = hasMap && pixelBits == 8 && mapFirst + mapLength <= 256;
    if (sane && kind == 2)
        sane = pixelBits == 15 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32;
    if (sane && kind == 3) sane = pixelBits == 8;
    // Interleaved rows and right-to-left rows are not in use.
    if (sane) sane = (descriptor & 0xD0) == 0;
    if (!sane) {
        reason = "not a TGA file the library reads";
        return false;
    }
    if (!withinLimits(width, height, reason)) return false;
    const size_t bytesPerPixel = (pixelBits + 7) / 8;
    const size_t mapOffset = 18 + idLength;
    const size_t mapBytes = hasMap ? size_t(mapLength) * ((mapBits + 7) / 8) : 0;
    const size_t dataOffset = mapOffset + mapBytes;
    if (dataOffset > size) {
        reason = "the TGA file is shorter than its header says";
        return false;
    }
    const size_t pixelCount = size_t(width) * size_t(height);
    if (!rle && pixelCount * bytesPerPixel > size - dataOffset) {
        reason = "the TGA file is shorter than its header says";
        return false;
    }
    TgaLayout layout;
    layout.mapOffset = mapOffset;
    layout.dataOffset = dataOffset;
    layout.kind = kind;
    layout.pixelBits = pixelBits;
    layout.mapFirst = mapFirst;
    layout.mapLength = mapLength;
    layout.mapBits = mapBits;
    layout.width = int(width);
    layout.height = int(height);
    layout.rle = rle;
    layout.topFirst = (descriptor & 0x20) != 0;
    if (!rle && (kind == 1 || (kind == 2 && pixelBits <= 16)) && readsDirectly(path))
        return readTgaRows(source, layout, image, reason);
    if (!rle && (kind == 3 || pixelBits >= 24) && readsDirectly(path))
        return readRows(
            source, dataOffset, size_t(width) * bytesPerPixel, int(width), int(height),
            (descriptor & 0x20) != 0, pixelBits == 32 ? 4 : 3,
            [w = int(width), kind, pixelBits](const unsigned char *src, unsigned char *dst) {
                if (kind == 3)
                    for (int x = 0; x < w; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
                else
                    swapRedBlue(src, dst, w, pixelBits == 32 ? 4 : 3);
                return true;
            },
            image, reason);
    bytes = source.view(0, size, reason);
    if (!bytes) return false;
    if (rle) {
        // Walk the packets: each must lie in the file, and together they
        // must cover the picture exactly, without running past its end.
        size_t at = dataOffset, covered = 0;
        while (covered < pixelCount) {
            if (at >= size) {
                reason = "the TGA file is shorter than its header says";
                return false;
            }
            const unsigned char packet = bytes[at++];
            const size_t count = size_t(packet & 0x7F) + 1;
            const size_t length = (packet & 0x80) ? bytesPerPixel : count * bytesPerPixel;
            if (covered + count > pixelCount) {
                reason = "a TGA run goes past the end of the picture";
                return false;
            }
            if (length > size - at) {
                reason = "the TGA file is shorter than its header says";
                return false;
            }
            at += length;
            covered += count;
        }
    }
#ifndef ZEL_IMAGE_WITHOUT_SDL
    if (path == DecodePath::direct)
#endif
        return readTgaRle(bytes, size, layout, image, reason);
#ifndef ZEL_IMAGE_WITHOUT_SDL
    SurfaceOwner owner(runLoader(IMG_LoadTGA_RW, bytes, size, reason));
    SDL_Surface *surface = owner.get();
    if (!surface) return false;
    PaletteInfo palette;
    int depth = 3;
    if (kind == 1) {
        palette.first = int(mapFirst);
        if (mapBits == 32) {
            depth = 4;
            palette.alpha = bytes + mapOffset + 3;
        }
    } else if (kind == 2 && pixelBits == 32) {
        depth = 4;
    }
    return fromSurface(surface, depth, palette, image, reason);
#endif
}

void releaseMalloc(void *block) {
    std::free(block);
}

}  // namespace zel::platform
