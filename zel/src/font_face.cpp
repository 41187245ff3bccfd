// FreeType faces, their glyph caches and line composition.
#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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
    long x1 = std::min(left + long(bitmap.width), long(kMaxLineWidth));
    long y0 = std::max(top - long(bitmap.rows), long(-limits.below));
    long y1 = std::min(top, long(limits.above));
    if (x0 >= x1 || y0 >= y1 || !bitmap.buffer) return;
    out.width = int(x1 - x0);
    out.height = int(y1 - y0);
    out.left = int(x0);
    out.top = int(y1);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        long sourceRow = top - y1 + y;
        const unsigned char *row = bitmap.buffer + ptrdiff_t(sourceRow) * bitmap.pitch;
        unsigned char *target = out.coverage.data() + size_t(y) * size_t(out.width);
        long firstX = x0 - left;
        for (int x = 0; x < out.width; ++x) {
            long sx = firstX + x;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                target[x] = (row[sx >> 3] & (0x80 >> (sx & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                target[x] = row[sx];
        }
    }
}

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
    int fd = openDataFile(path.c_str(), reason);
    if (fd < 0) return nullptr;
    off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0) {
        close(fd);
        reason = "its size cannot be read";
        return nullptr;
    }
    return openDescriptor(fd, size, reason);
}

std::unique_ptr<Face> Face::openDescriptor(int fd, long long size, std::string &reason) {
    // The font is read whole: a file that changes or shrinks on disk later
    // cannot reach the face (FreeType's own mapping of the file would fault).
    std::vector<unsigned char> bytes;
    bool ok = size <= kMaxFontFileBytes;
    if (!ok) reason = "larger than " + std::to_string(kMaxFontFileBytes) + " bytes";
    if (ok) bytes.resize(size_t(size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            reason = got < 0 ? std::string("cannot be read: ") + std::strerror(errno)
                             : "the file shrank while it was read";
            ok = false;
        } else {
            done += size_t(got);
        }
    }
    close(fd);
    if (!ok) return nullptr;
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
    GlyphKey key{options, code};
    auto found = glyphs.find(key);
    if (found != glyphs.end()) {
        recentGlyphs.splice(recentGlyphs.begin(), recentGlyphs, found->second.use);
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
    entry.glyph = std::move(made);
    entry.use = recentGlyphs.begin();
    rasterised++;
    // The coverage, and the record, map node and list node around it.
    entry.bytes = entry.glyph.coverage.capacity() + sizeof(CachedGlyph) + sizeof(GlyphKey) + 96;
    glyphBytes += entry.bytes;
    return entry.glyph;
}

void Face::trimGlyphCache() {
    while (glyphBytes > kGlyphCacheBytes && !recentGlyphs.empty()) {
        auto oldest = glyphs.find(recentGlyphs.back());
        glyphBytes -= oldest->second.bytes;
        glyphs.erase(oldest);
        recentGlyphs.pop_back();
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
    out.advance = int(std::clamp<long>(advance, INT_MIN / 2, INT_MAX / 2));
    InkLimits limits = inkLimits(options.pixelSize);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // An outline reaching beyond the limits is rasterised into a bitmap
        // of the part within them, never at its whole size.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        long x0 = box.xMin >> 6, x1 = (box.xMax + 63) >> 6;
        long y0 = box.yMin >> 6, y1 = (box.yMax + 63) >> 6;
        if (x0 < -limits.left || x1 > kMaxLineWidth || y0 < -limits.below || y1 > limits.above) {
            x0 = std::max(x0, long(-limits.left));
            x1 = std::min(x1, long(kMaxLineWidth));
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

void Face::composeLine(const std::string &text, const RasterOptions &options, bool kerning,
                       bool lineBox, LineBitmap &out) {
    out = LineBitmap();
    FT_Face f = ftFace(face);
    InkLimits limits = inkLimits(options.pixelSize);
    // The glyphs' places first, then the bitmap: a glyph is fetched again
    // to be drawn, so that the cache may let go of any glyph in between and
    // a line of large glyphs never holds them all.
    struct Placed {
        unsigned char code;
        long x;  // bitmap's left edge, whole pixels from the pen's start
        int width, height, top;
    };
    std::vector<Placed> placed;
    placed.reserve(std::min<size_t>(text.size(), 1024));
    long pen = 0;  // 1/64 pixel
    unsigned previous = 0;
    long minX = LONG_MAX, maxX = LONG_MIN, minY = LONG_MAX, maxY = LONG_MIN;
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
                pen += std::clamp<long>(delta.x, INT_MIN / 2, INT_MAX / 2);
        }
        previous = g.index;
        long x = roundPixels(pen) + g.left;
        if (g.width > 0 && g.height > 0) {
            placed.push_back({code, x, g.width, g.height, g.top});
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
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (const Placed &p : placed) {
        long left = p.x - minX;
        long firstX = std::max(0L, -left);
        long lastX = std::min(long(p.width), long(out.width) - left);
        if (firstX >= lastX) continue;
        const Glyph &g = glyph(options, p.code);
        if (g.width != p.width || g.height != p.height) continue;  // not as placed
        // The glyph's top row lands in bitmap row (top - minY - 1), counted
        // from the bottom; its rows run downwards from there.
        long topRow = p.top - minY - 1;
        for (int y = 0; y < g.height; ++y) {
            long row = topRow - y;
            if (row < 0 || row >= out.height) continue;
            const unsigned char *source = g.coverage.data() + size_t(y) * size_t(g.width);
            unsigned char *target =
                out.coverage.data() + size_t(row) * size_t(out.width) + size_t(left + firstX);
            for (long x = firstX; x < lastX; ++x) {
                int sum = target[x - firstX] + source[x];
                target[x - firstX] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
            }
        }
        trimGlyphCache();
    }
}

}  // namespace zel::text
