// FreeType faces, their glyph caches and line composition.
#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <algorithm>
#include <climits>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "data_file.h"

namespace zel::text {

namespace {

// One FreeType library for the process, alive while any face is open.
FT_Library library = nullptr;
int libraryUsers = 0;

bool acquireLibrary() {
    if (libraryUsers == 0 && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return false;
    }
    libraryUsers++;
    return true;
}

void releaseLibrary() {
    if (libraryUsers > 0 && --libraryUsers == 0) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// FreeType's own words for its error codes (FT_Error_String has them only
// in builds that keep the strings).
const char *errorText(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_START_LIST switch (FT_ERROR_BASE(error)) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "FreeType error";
}

}  // namespace

std::string failureText(int error) {
    return errorText(FT_Error(error));
}

namespace {

uint32_t bigEndian32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Real fonts have a few dozen tables.
constexpr unsigned kMaxTables = 1024;
constexpr unsigned kMaxCollectionFonts = 4096;

// Checks the table directory of the TrueType / OpenType font that starts
// at byte `start`: a sane table count, and every table within the file.
// FreeType reads a table cut short as far as the file goes and draws
// nothing of what is missing, without a word.
bool checkTableDirectory(const std::vector<unsigned char> &bytes, size_t start,
                         std::string &reason) {
    const size_t size = bytes.size();
    if (start + 12 > size) {
        reason = "cut short: its table directory ends past the end of the " + std::to_string(size) +
                 "-byte file";
        return false;
    }
    const unsigned tables = unsigned(bytes[start + 4]) << 8 | bytes[start + 5];
    if (tables == 0 || tables > kMaxTables) {
        reason = "its table directory lists " + std::to_string(tables) + " tables (1 to " +
                 std::to_string(kMaxTables) + " make sense)";
        return false;
    }
    const size_t end = start + 12 + 16 * size_t(tables);
    if (end > size) {
        reason = "cut short: its table directory ends at byte " + std::to_string(end) + " of the " +
                 std::to_string(size) + "-byte file";
        return false;
    }
    for (unsigned i = 0; i < tables; ++i) {
        const unsigned char *record = bytes.data() + start + 12 + 16 * size_t(i);
        const unsigned long long tableEnd =
            (unsigned long long)bigEndian32(record + 8) + bigEndian32(record + 12);
        if (tableEnd > size) {
            std::string tag;
            for (int c = 0; c < 4; ++c)
                tag += record[c] >= 32 && record[c] < 127 ? char(record[c]) : '?';
            reason = "cut short: its '" + tag + "' table ends at byte " + std::to_string(tableEnd) +
                     " of the " + std::to_string(size) + "-byte file";
            return false;
        }
    }
    return true;
}

// The sfnt containers' directories (a TrueType or OpenType font, or a
// collection of them); other formats are left to FreeType alone.
bool checkContainer(const std::vector<unsigned char> &bytes, std::string &reason) {
    if (bytes.size() < 4) return true;  // FreeType says it is no font
    const uint32_t tag = bigEndian32(bytes.data());
    if (tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x4f54544f /* OTTO */ ||
        tag == 0x74797031 /* typ1 */)
        return checkTableDirectory(bytes, 0, reason);
    if (tag != 0x74746366 /* ttcf */) return true;
    const size_t size = bytes.size();
    if (size < 12) {
        reason = "cut short: its collection header ends past the end of the " +
                 std::to_string(size) + "-byte file";
        return false;
    }
    const uint32_t fonts = bigEndian32(bytes.data() + 8);
    if (fonts == 0 || fonts > kMaxCollectionFonts) {
        reason = "a font collection of " + std::to_string(fonts) + " fonts (1 to " +
                 std::to_string(kMaxCollectionFonts) + " make sense)";
        return false;
    }
    if (12 + 4 * size_t(fonts) > size) {
        reason = "cut short: its collection header ends at byte " +
                 std::to_string(12 + 4 * size_t(fonts)) + " of the " + std::to_string(size) +
                 "-byte file";
        return false;
    }
    for (uint32_t i = 0; i < fonts; ++i) {
        const uint32_t start = bigEndian32(bytes.data() + 12 + 4 * size_t(i));
        if (!checkTableDirectory(bytes, start, reason)) {
            reason = "font " + std::to_string(i + 1) + " of the collection: " + reason;
            return false;
        }
    }
    return true;
}

FT_Face ftFace(void *face) {
    return static_cast<FT_Face>(face);
}

// 26.6 fixed point to whole pixels, rounding to nearest.
long roundPixels(long value) {
    return (value + 32) >> 6;
}

// Copies the part of `bitmap` (its top-left pixel at (left, top) from the
// glyph's origin, y up) that lies within `limits` into `out`'s coverage.
void copyClipped(const FT_Bitmap &bitmap, long left, long top, const InkLimits &limits,
                 Glyph &out) {
    long x0 = std::max(left, long(-limits.left));
    long x1 = std::min(left + long(bitmap.width), long(limits.right));
    long y0 = std::max(top - long(bitmap.rows), long(-limits.below));
    long y1 = std::min(top, long(limits.above));
    if (x0 != left || x1 != left + long(bitmap.width) || y0 != top - long(bitmap.rows) || y1 != top)
        out.cut = true;
    if (x0 >= x1 || y0 >= y1 || !bitmap.buffer) return;
    out.width = int(x1 - x0);
    out.height = int(y1 - y0);
    out.left = int(x0);
    out.top = int(y1);
    out.stride = out.width + Glyph::kRowPadding;
    out.coverage.assign(size_t(out.stride) * size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        long sourceRow = top - y1 + y;
        const unsigned char *row = bitmap.buffer + ptrdiff_t(sourceRow) * bitmap.pitch;
        unsigned char *target = out.coverage.data() + size_t(y) * size_t(out.stride);
        long firstX = x0 - left;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(target, row + firstX, size_t(out.width));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x) {
                long sx = firstX + x;
                target[x] = (row[sx >> 3] & (0x80 >> (sx & 7))) ? 255 : 0;
            }
        }
    }
}

// dst[i] = min(255, dst[i] + src[i]): overlapping glyphs add their coverage.
void addSaturated(unsigned char *__restrict dst, const unsigned char *__restrict src, int n) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_adds_epu8(a, b));
    }
#endif
    for (; i < n; ++i) {
        unsigned sum = unsigned(dst[i]) + src[i];
        dst[i] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
    }
}

// The same for a source that ends in at least 15 zeros past `n` (a glyph's
// row padding) and a target with 15 bytes to spare: whole 16-byte blocks,
// the bytes past `n` adding nothing.
void addSaturatedPadded(unsigned char *__restrict dst, const unsigned char *__restrict src, int n) {
#ifdef __SSE2__
    for (int i = 0; i < n; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_adds_epu8(a, b));
    }
#else
    addSaturated(dst, src, n);
#endif
}

// One row of coverage to pixels of N bytes through the table. Most of a
// line is empty: eight empty pixels at a time are one fixed-size copy.
template <int N>
void convertRow(const unsigned char *in, int n, const PixelTable &table, unsigned char *out) {
    unsigned char empty[8 * N];
    for (int k = 0; k < 8; ++k) std::memcpy(empty + k * N, table.pixel[0], N);
    int i = 0;
    for (; i + 8 <= n; i += 8, in += 8, out += 8 * N) {
        uint64_t eight;
        std::memcpy(&eight, in, 8);
        if (eight == 0) {
            std::memcpy(out, empty, 8 * N);
            continue;
        }
        for (int k = 0; k < 8; ++k) std::memcpy(out + k * N, table.pixel[in[k]], N);
    }
    for (; i < n; ++i, ++in, out += N) std::memcpy(out, table.pixel[*in], N);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZEL_TEXT_AVX2 1
// floor(t / 255) for t < 65536, exactly: (t * 0x8081) >> 23.
__attribute__((target("avx2"))) inline __m256i divide255(__m256i t) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(short(0x8081))), 7);
}

// A premultiplied table's row, sixteen pixels at a time, with the table's
// own rounding: ca = (c * a + 127) / 255, then (colour * ca + 127) / 255.
__attribute__((target("avx2"))) void premultiplyRow(const unsigned char *in, int n,
                                                    const PixelTable &table, unsigned char *out) {
    const unsigned char *k = table.colour;
    const __m256i alpha = _mm256_set1_epi16(k[3]), half = _mm256_set1_epi16(127);
    const bool opaque = k[3] == 255;
    const __m256i colour = _mm256_setr_epi16(k[0], k[1], k[2], 255, k[0], k[1], k[2], 255, k[0],
                                             k[1], k[2], 255, k[0], k[1], k[2], 255);
    __m128i spread[4];  // each of four pixels' ca four times
    for (int q = 0; q < 4; ++q) {
        char b = char(4 * q);
        spread[q] = _mm_setr_epi8(b, b, b, b, char(b + 1), char(b + 1), char(b + 1), char(b + 1),
                                  char(b + 2), char(b + 2), char(b + 2), char(b + 2), char(b + 3),
                                  char(b + 3), char(b + 3), char(b + 3));
    }
    int i = 0;
    for (; i + 16 <= n; i += 16, in += 16, out += 64) {
        __m128i c8 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        if (_mm_testz_si128(c8, c8)) {
            __m256i zero = _mm256_setzero_si256();
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), zero);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32), zero);
            continue;
        }
        __m128i ca8 = c8;  // opaque: (c * 255 + 127) / 255 is c
        if (!opaque) {
            __m256i ca = divide255(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(c8), alpha), half));
            ca8 = _mm_packus_epi16(_mm256_castsi256_si128(ca), _mm256_extracti128_si256(ca, 1));
        }
        // Four pixels a register; two registers packed make eight pixels,
        // their quarters in the order 0, 2, 1, 3.
        __m256i v[4];
        for (int q = 0; q < 4; ++q) {
            __m256i p = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(ca8, spread[q]));
            v[q] = divide255(_mm256_add_epi16(_mm256_mullo_epi16(p, colour), half));
        }
        for (int h = 0; h < 2; ++h)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(out + 32 * h),
                _mm256_permute4x64_epi64(_mm256_packus_epi16(v[2 * h], v[2 * h + 1]), 0xd8));
    }
    for (; i < n; ++i, ++in, out += 4) std::memcpy(out, table.pixel[*in], 4);
}
#endif

void convertRow(const unsigned char *in, int n, const PixelTable &table, unsigned char *out) {
#ifdef ZEL_TEXT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (table.premultiplied && avx2) {
        premultiplyRow(in, n, table, out);
        return;
    }
#endif
    switch (table.bytes) {
        case 1:
            if (table.identity)
                std::memcpy(out, in, size_t(n));
            else
                convertRow<1>(in, n, table, out);
            break;
        case 2: convertRow<2>(in, n, table, out); break;
        case 3: convertRow<3>(in, n, table, out); break;
        default: convertRow<4>(in, n, table, out); break;
    }
}

// `count` empty pixels (coverage 0) at `out`.
void fillEmpty(unsigned char *out, size_t count, const PixelTable &table) {
    const unsigned char *empty = table.pixel[0];
    int bytes = table.bytes;
    if (std::all_of(empty, empty + bytes, [](unsigned char b) { return b == 0; })) {
        std::memset(out, 0, count * size_t(bytes));
        return;
    }
    for (size_t i = 0; i < count; ++i, out += bytes) std::memcpy(out, empty, size_t(bytes));
}

// A line's coverage is summed in a buffer that fits the first-level cache,
// a band of whole rows at a time (or, when glyphs must be fetched again, a
// strip of whole columns), then written out once.
constexpr int kStripBytes = 32 * 1024;

}  // namespace

std::unique_ptr<Face> Face::openWith(void *openArgs, std::string &reason) {
    FT_Open_Args *args = static_cast<FT_Open_Args *>(openArgs);
    if (!acquireLibrary()) {
        reason = "the FreeType library could not start";
        return nullptr;
    }
    FT_Face opened = nullptr;
    FT_Error error = FT_Open_Face(library, args, 0, &opened);
    if (error != 0 || !opened) {
        // A file too short for any format's header reads past its end: not
        // a font either (FreeType says the same of such a file by path).
        bool notFont =
            error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_Stream_Operation;
        reason = notFont ? "not a font file FreeType can read" : errorText(error);
        releaseLibrary();
        return nullptr;
    }
    if (!FT_IS_SCALABLE(opened)) {
        FT_Done_Face(opened);
        releaseLibrary();
        reason = "not a scalable (TrueType or OpenType) font";
        return nullptr;
    }
    // A damaged 'maxp' table says so: nothing could ever be drawn.
    if (opened->num_glyphs <= 0) {
        FT_Done_Face(opened);
        releaseLibrary();
        reason = "the font has no glyphs";
        return nullptr;
    }
    // Latin-1 codes are the first 256 Unicode code points; a font without a
    // Unicode map (a symbol font) keeps the map it opened with.
    FT_Select_Charmap(opened, FT_ENCODING_UNICODE);
    std::unique_ptr<Face> face(new Face);
    face->face = opened;
    face->hasKerning = FT_HAS_KERNING(opened);
    return face;
}

std::unique_ptr<Face> Face::open(const std::string &path, std::string &reason) {
    ReadableFile file = openDataFile(path.c_str(), reason);
    if (!file.isOpen()) return nullptr;
    const long long size = file.size(reason);
    if (size < 0) return nullptr;
    return openFile(std::move(file), size, reason);
}

std::unique_ptr<Face> Face::openFile(ReadableFile file, long long size, std::string &reason) {
    // The font is read whole: a file that changes or shrinks on disk later
    // cannot reach the face (FreeType's own mapping of the file would fault).
    if (size > kMaxFontFileBytes) {
        reason = "larger than " + std::to_string(kMaxFontFileBytes) + " bytes";
        return nullptr;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    const bool read = file.readAt(0, bytes.data(), bytes.size(), reason);
    file.close();
    if (!read) return nullptr;
    return openBytes(std::move(bytes), reason);
}

std::unique_ptr<Face> Face::openBytes(const unsigned char *data, size_t size, std::string &reason) {
    return openBytes(std::vector<unsigned char>(data, data + size), reason);
}

std::unique_ptr<Face> Face::openBytes(std::vector<unsigned char> bytes, std::string &reason) {
    if ((long long)bytes.size() > kMaxFontFileBytes) {
        reason = "larger than " + std::to_string(kMaxFontFileBytes) + " bytes";
        return nullptr;
    }
    if (!checkContainer(bytes, reason)) return nullptr;
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = bytes.data();
    args.memory_size = FT_Long(bytes.size());
    std::unique_ptr<Face> face = openWith(&args, reason);
    // The vector's block moves with it: FreeType keeps pointing at it.
    if (face) face->bytes = std::move(bytes);
    return face;
}

Face::~Face() {
    if (face) {
        FT_Done_Face(ftFace(face));
        releaseLibrary();
    }
}

bool Face::setPixelSize(int pixelSize) {
    if (sizeSet != pixelSize && FT_Set_Pixel_Sizes(ftFace(face), 0, FT_UInt(pixelSize)) == 0)
        sizeSet = pixelSize;
    return sizeSet == pixelSize;
}

const Face::LineMetrics &Face::lineMetrics(int pixelSize) {
    auto found = metricsBySize.find(pixelSize);
    if (found != metricsBySize.end()) return found->second;
    LineMetrics metrics;
    if (setPixelSize(pixelSize)) {
        // The font's claims count only as far as ink may reach.
        FT_Face f = ftFace(face);
        InkLimits limits = inkLimits(pixelSize);
        metrics.ascender =
            int(std::clamp(roundPixels(f->size->metrics.ascender), 0L, long(limits.above)));
        metrics.descender =
            int(std::clamp(roundPixels(f->size->metrics.descender), long(-limits.below), 0L));
    }
    return metricsBySize[pixelSize] = metrics;
}

const Glyph &Face::glyph(const RasterOptions &options, unsigned char code) {
    if (!(options == recentOptions)) {
        std::fill(std::begin(byCodeSet), std::end(byCodeSet), false);
        recentOptions = options;
    }
    if (byCodeSet[code]) {
        auto found = byCode[code];
        recentGlyphs.splice(recentGlyphs.begin(), recentGlyphs, found->second.use);
        return found->second.glyph;
    }
    GlyphKey key{options, code};
    auto found = glyphs.find(key);
    if (found != glyphs.end()) {
        recentGlyphs.splice(recentGlyphs.begin(), recentGlyphs, found->second.use);
        byCode[code] = found;
        byCodeSet[code] = true;
        return found->second.glyph;
    }
    // Rasterised, listed and stored in that order, each step undone if a
    // later one fails for want of memory: the cache never keeps a glyph
    // half made nor an entry without its place in the list.
    Glyph made;
    rasterise(options, code, made);
    recentGlyphs.push_front(key);
    CachedGlyph *stored = nullptr;
    try {
        stored = &glyphs[key];
    } catch (...) {
        recentGlyphs.pop_front();
        throw;
    }
    CachedGlyph &entry = *stored;
    byCode[code] = glyphs.find(key);
    byCodeSet[code] = true;
    entry.glyph = std::move(made);
    entry.use = recentGlyphs.begin();
    rasterised++;
    // The coverage, and the record, map node and list node around it.
    entry.bytes = entry.glyph.coverage.capacity() + sizeof(CachedGlyph) + sizeof(GlyphKey) + 96;
    glyphBytes += entry.bytes;
    return entry.glyph;
}

void Face::trimGlyphCache() {
    while (glyphBytes > kGlyphCacheBytes && recentGlyphs.size() > 1) {
        auto oldest = glyphs.find(recentGlyphs.back());
        glyphBytes -= oldest->second.bytes;
        glyphs.erase(oldest);
        recentGlyphs.pop_back();
        evictions++;
        std::fill(std::begin(byCodeSet), std::end(byCodeSet), false);
    }
}

void Face::rasterise(const RasterOptions &options, unsigned char code, Glyph &out) {
    out = Glyph();
    FT_Face f = ftFace(face);
    if (!setPixelSize(options.pixelSize)) return;
    out.index = FT_Get_Char_Index(f, code);
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (options.unhinted) flags |= FT_LOAD_NO_HINTING;
    if (options.monochrome) flags |= FT_LOAD_TARGET_MONO;
    // A missing character draws the face's own "missing" glyph (index 0).
    FT_Error error = FT_Load_Glyph(f, out.index, flags);
    if (error != 0 && !options.unhinted) {
        // The font's hinting program fails (a damaged 'fpgm' or 'prep', an
        // instruction FreeType refuses): the outline as designed still is
        // the letter.
        if (FT_Load_Glyph(f, out.index, flags | FT_LOAD_NO_HINTING) == 0) {
            out.hintingError = error;
            error = 0;
        }
    }
    if (error != 0) {
        out.error = error;
        return;
    }
    FT_GlyphSlot slot = f->glyph;
    long advance = slot->advance.x;
    if (options.bold > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Pos strength = FT_Pos(options.bold) * 64;
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        advance += strength;
    }
    InkLimits limits = inkLimits(options.pixelSize);
    out.advance = int(std::clamp<long>(advance, -64L * limits.left, 64L * limits.right));
    out.cut = out.advance != advance;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // An outline reaching beyond the limits is rasterised into a bitmap
        // of the part within them, never at its whole size: the control box
        // bounds the ink before FreeType is asked for any pixels. One
        // reaching beyond what FreeType draws is left out, as FreeType's own
        // rendering would refuse it.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        long x0 = box.xMin >> 6, x1 = (box.xMax + 63) >> 6;
        long y0 = box.yMin >> 6, y1 = (box.yMax + 63) >> 6;
        if (x0 < -limits.left || x1 > limits.right || y0 < -limits.below || y1 > limits.above) {
            if (x0 < -kMaxOutlineReach - 1 || x1 > kMaxOutlineReach || y0 < -kMaxOutlineReach - 1 ||
                y1 > kMaxOutlineReach) {
                out.leftOut = true;
                out.cut = false;
                return;
            }
            out.cut = true;
            x0 = std::max(x0, long(-limits.left));
            x1 = std::min(x1, long(limits.right));
            y0 = std::max(y0, long(-limits.below));
            y1 = std::min(y1, long(limits.above));
            if (x0 >= x1 || y0 >= y1) return;
            FT_Bitmap clipped;
            FT_Bitmap_Init(&clipped);
            clipped.width = unsigned(x1 - x0);
            clipped.rows = unsigned(y1 - y0);
            clipped.pixel_mode = options.monochrome ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
            clipped.pitch = options.monochrome ? int((clipped.width + 7) / 8) : int(clipped.width);
            clipped.num_grays = 256;
            std::vector<unsigned char> pixels(size_t(clipped.pitch) * clipped.rows, 0);
            clipped.buffer = pixels.data();
            FT_Outline_Translate(&slot->outline, -x0 * 64, -y0 * 64);
            error = FT_Outline_Get_Bitmap(library, &slot->outline, &clipped);
            if (error != 0) {
                out.error = error;
                return;
            }
            copyClipped(clipped, x0, y1, limits, out);
            return;
        }
    }
    error = FT_Render_Glyph(slot, options.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    if (error != 0) {
        out.error = error;
        return;
    }
    copyClipped(slot->bitmap, slot->bitmap_left, slot->bitmap_top, limits, out);
}

PixelTable PixelTable::coverage() {
    PixelTable table;
    table.bytes = 1;
    table.identity = true;
    for (int c = 0; c < 256; ++c) table.pixel[c][0] = static_cast<unsigned char>(c);
    return table;
}

void Face::composeLine(const std::string &text, const RasterOptions &options, bool kerning,
                       bool lineBox, LineBitmap &out) {
    out = LineBitmap();
    LineLayout layout;
    layoutLine(text, options, kerning, lineBox, layout);
    out.failure = layout.failure;
    if (layout.width == 0 || layout.height == 0) return;
    out.width = layout.width;
    out.height = layout.height;
    out.originX = layout.originX;
    out.originY = layout.originY;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    static const PixelTable identity = PixelTable::coverage();
    drawLine(layout, identity, out.coverage.data());
}

void Face::layoutLine(const std::string &text, const RasterOptions &options, bool kerning,
                      bool lineBox, LineLayout &out) {
    out = LineLayout();
    out.options = options;
    FT_Face f = ftFace(face);
    InkLimits limits = inkLimits(options.pixelSize);
    // The glyphs' places first, then the bitmap: a glyph is fetched again
    // to be drawn when the cache has let any go in between, so that a line
    // of large glyphs never holds them all.
    struct Placed {
        unsigned char code;
        long x;  // bitmap's left edge, whole pixels from the pen's start
        int width, height, top;
        const Glyph *glyph;
    };
    std::vector<Placed> placed;
    placed.reserve(std::min<size_t>(text.size(), 1024));
    long pen = 0;  // 1/64 pixel
    unsigned previous = 0;
    long minX = LONG_MAX, maxX = LONG_MIN, minY = LONG_MAX, maxY = LONG_MIN;
    long long covered = 0;  // pixels of the placed glyphs' bitmaps
    const long long coverageLimit = lineCoverageLimit(options.pixelSize);
    const uint64_t evictionsBefore = evictions;
    for (unsigned char code : text) {
        // Control characters of ASCII and Latin-1 draw nothing.
        if (code < 32 || (code >= 127 && code < 160)) continue;
        const Glyph &g = glyph(options, code);
        if (g.error && !out.failure.error) {
            out.failure.error = g.error;
            out.failure.code = code;
        }
        if (g.hintingError && !out.failure.hintingError) out.failure.hintingError = g.hintingError;
        if (kerning && hasKerning && previous && g.index) {
            FT_Vector delta{0, 0};
            if (setPixelSize(options.pixelSize) &&
                FT_Get_Kerning(f, previous, g.index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += std::clamp<long>(delta.x, -64L * limits.left, 64L * limits.right);
        }
        previous = g.index;
        if (g.cut && !out.failure.cutCode) out.failure.cutCode = code;
        if (g.leftOut && !out.failure.leftOutCode) out.failure.leftOutCode = code;
        long x = roundPixels(pen) + g.left;
        if (g.width > 0 && g.height > 0) {
            covered += (long long)g.width * g.height;
            if (covered > coverageLimit) {
                out.failure.lineCut = true;
                trimGlyphCache();
                break;
            }
            placed.push_back({code, x, g.width, g.height, g.top, &g});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + g.width);
            minY = std::min(minY, long(g.top - g.height));
            maxY = std::max(maxY, long(g.top));
        }
        pen += g.advance;
        trimGlyphCache();
        // Text wider than any window stops growing the bitmap.
        if (roundPixels(pen) >= kMaxLineWidth) break;
    }
    // A glyph let go while the line was placed leaves its pointer behind:
    // then every glyph is fetched again to be drawn.
    out.evictions = evictions;
    if (evictions != evictionsBefore)
        for (Placed &p : placed) p.glyph = nullptr;
    if (lineBox) {
        const LineMetrics &metrics = lineMetrics(options.pixelSize);
        minX = std::min(minX, 0L);
        maxX = std::max(maxX, roundPixels(pen));
        minY = std::min(minY, long(metrics.descender));
        maxY = std::max(maxY, long(metrics.ascender));
    }
    if (minX >= maxX || minY >= maxY) return;  // no ink and no line box
    minX = std::max(minX, long(-limits.left));
    maxX = std::min(maxX, minX + kMaxLineWidth);
    minY = std::max(minY, long(-limits.below));
    maxY = std::min(maxY, long(limits.above));
    if (minX >= maxX || minY >= maxY) return;
    out.width = int(maxX - minX);
    out.height = int(maxY - minY);
    out.originX = int(-minX);
    out.originY = int(-minY);
    // Glyphs wholly outside the bitmap are left out; the others' places fit
    // in an int.
    out.placed.reserve(placed.size());
    for (const Placed &p : placed) {
        long left = p.x - minX;
        long topRow = p.top - minY - 1;  // counted from the bottom
        if (left >= out.width || left + p.width <= 0) continue;
        if (topRow < 0 || topRow - p.height + 1 >= out.height) continue;
        out.placed.push_back({p.code, int(left), p.width, p.height, int(topRow), p.glyph});
    }
    // Not a stable sort: that one takes memory of its own and goes without
    // silently, and the order among equals changes no sum.
    std::sort(
        out.placed.begin(), out.placed.end(),
        [](const LineLayout::Placed &a, const LineLayout::Placed &b) { return a.left < b.left; });
}

void Face::drawLine(const LineLayout &layout, const PixelTable &table, unsigned char *out) {
    const int width = layout.width, height = layout.height;
    if (width <= 0 || height <= 0) return;
    bool held = layout.evictions == evictions &&
                std::all_of(layout.placed.begin(), layout.placed.end(),
                            [](const LineLayout::Placed &p) { return p.glyph != nullptr; });
    if (held)
        drawInBands(layout, table, out);
    else
        drawInStrips(layout, table, out);
}

// Bands of rows from the bottom up, every glyph at hand: the coverage of
// the glyphs that reach a band is summed, then the band's rows are written
// whole, each byte of the block once and in order.
void Face::drawInBands(const LineLayout &layout, const PixelTable &table, unsigned char *out) {
    const int width = layout.width, height = layout.height, bytes = table.bytes;
    const int bandRows = std::clamp(kStripBytes / width, 1, height);
    std::unique_ptr<unsigned char[]> band(
        new unsigned char[size_t(bandRows) * size_t(width) + Glyph::kRowPadding]);
    // The glyphs by their bottom row; those a band reaches are `active`.
    std::vector<const LineLayout::Placed *> rising, active;
    rising.reserve(layout.placed.size());
    for (const LineLayout::Placed &p : layout.placed) rising.push_back(&p);
    auto bottom = [](const LineLayout::Placed *p) { return p->topRow - p->height + 1; };
    std::sort(rising.begin(), rising.end(),
              [&](const LineLayout::Placed *a, const LineLayout::Placed *b) {
                  return bottom(a) < bottom(b);
              });
    size_t next = 0;
    for (int r0 = 0; r0 < height; r0 += bandRows) {
        const int r1 = std::min(height, r0 + bandRows), rows = r1 - r0;
        unsigned char *target = out + size_t(r0) * size_t(width) * size_t(bytes);
        while (next < rising.size() && bottom(rising[next]) < r1) active.push_back(rising[next++]);
        if (active.empty()) {
            fillEmpty(target, size_t(rows) * size_t(width), table);
            continue;
        }
        std::memset(band.get(), 0, size_t(rows) * size_t(width));
        int inkFrom = width, inkTo = 0;
        for (const LineLayout::Placed *p : active) {
            const Glyph &g = *p->glyph;
            if (g.width != p->width || g.height != p->height) continue;  // not as placed
            int from = std::max(0, p->left), to = std::min(width, p->left + p->width);
            if (from >= to) continue;
            inkFrom = std::min(inkFrom, from);
            inkTo = std::max(inkTo, to);
            // Glyph row y lands in block row topRow - y.
            int firstY = std::max(0, p->topRow - (r1 - 1)),
                lastY = std::min(g.height, p->topRow - r0 + 1);
            // A glyph cut at the right edge has ink past `to`, not padding.
            auto add = to == p->left + p->width ? addSaturatedPadded : addSaturated;
            for (int y = firstY; y < lastY; ++y)
                add(band.get() + size_t(p->topRow - y - r0) * size_t(width) + size_t(from),
                    g.coverage.data() + size_t(y) * size_t(g.stride) + size_t(from - p->left),
                    to - from);
        }
        // Glyphs whose top row this band holds are done.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [r1](const LineLayout::Placed *p) { return p->topRow < r1; }),
                     active.end());
        for (int row = 0; row < rows; ++row)
            convertRow(band.get() + size_t(row) * size_t(width), width, table,
                       target + size_t(row) * size_t(width) * size_t(bytes));
    }
}

// Strips of columns from the left, each glyph fetched again for each strip
// it reaches, so that the cache never has to hold a whole line of glyphs.
void Face::drawInStrips(const LineLayout &layout, const PixelTable &table, unsigned char *out) {
    const int width = layout.width, height = layout.height, bytes = table.bytes;
    int widest = 0;
    for (const LineLayout::Placed &p : layout.placed) widest = std::max(widest, p.width);
    // At least as wide as the widest glyph, so that each glyph is fetched
    // (and made again, if the cache let it go) for two strips at most.
    int stripWidth = std::clamp(std::max(kStripBytes / height, widest), 64, width);
    std::vector<unsigned char> strip(size_t(stripWidth) * size_t(height));
    size_t first = 0;  // the first glyph that may reach the strip
    for (int x0 = 0; x0 < width; x0 += stripWidth) {
        int x1 = std::min(width, x0 + stripWidth), columns = x1 - x0;
        std::memset(strip.data(), 0, size_t(columns) * size_t(height));
        while (first < layout.placed.size() && layout.placed[first].left + widest <= x0) ++first;
        for (size_t i = first; i < layout.placed.size() && layout.placed[i].left < x1; ++i) {
            const LineLayout::Placed &p = layout.placed[i];
            int from = std::max(x0, p.left), to = std::min(x1, p.left + p.width);
            if (from >= to) continue;
            // Sums are the same in any order: each pixel is min(255, sum).
            const Glyph &g = glyph(layout.options, p.code);
            if (g.width != p.width || g.height != p.height) continue;  // not as placed
            int firstY = std::max(0, p.topRow - (height - 1));
            int lastY = std::min(g.height, p.topRow + 1);
            for (int y = firstY; y < lastY; ++y) {
                const unsigned char *source =
                    g.coverage.data() + size_t(y) * size_t(g.stride) + size_t(from - p.left);
                unsigned char *target =
                    strip.data() + size_t(p.topRow - y) * size_t(columns) + size_t(from - x0);
                addSaturated(target, source, to - from);
            }
            trimGlyphCache();
        }
        for (int row = 0; row < height; ++row)
            convertRow(strip.data() + size_t(row) * size_t(columns), columns, table,
                       out + (size_t(row) * size_t(width) + size_t(x0)) * size_t(bytes));
    }
}

}  // namespace zel::text
