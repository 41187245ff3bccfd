// FreeType faces, their glyph caches and line composition.
#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cstring>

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

FT_Face ftFace(void *face) {
    return static_cast<FT_Face>(face);
}

// 26.6 fixed point to whole pixels, rounding to nearest.
int roundPixels(long value) {
    return int((value + 32) >> 6);
}

}  // namespace

std::unique_ptr<Face> Face::open(const std::string &path, std::string &reason) {
    if (!acquireLibrary()) {
        reason = "the FreeType library could not start";
        return nullptr;
    }
    FT_Face opened = nullptr;
    FT_Error error = FT_New_Face(library, path.c_str(), 0, &opened);
    if (error != 0 || !opened) {
        const char *text = FT_Error_String(error);
        reason = error == FT_Err_Unknown_File_Format ? "not a font file FreeType can read"
                 : text                              ? text
                                                     : "FreeType cannot open it";
        releaseLibrary();
        return nullptr;
    }
    if (!FT_IS_SCALABLE(opened)) {
        FT_Done_Face(opened);
        releaseLibrary();
        reason = "not a scalable (TrueType or OpenType) font";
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

Face::~Face() {
    if (face) {
        FT_Done_Face(ftFace(face));
        releaseLibrary();
    }
}

Face::SizeCache &Face::cacheFor(const RasterOptions &options) {
    auto found = caches.find(options);
    if (found != caches.end()) return *found->second;
    auto cache = std::make_unique<SizeCache>();
    FT_Face f = ftFace(face);
    if (sizeSet != options.pixelSize && FT_Set_Pixel_Sizes(f, 0, FT_UInt(options.pixelSize)) == 0)
        sizeSet = options.pixelSize;
    if (sizeSet == options.pixelSize) {
        cache->ascender = roundPixels(f->size->metrics.ascender);
        cache->descender = roundPixels(f->size->metrics.descender);
    }
    SizeCache &result = *cache;
    caches[options] = std::move(cache);
    return result;
}

const Glyph &Face::glyph(SizeCache &cache, const RasterOptions &options, unsigned char code) {
    if (!cache.loaded[code]) {
        rasterise(options, code, cache.glyphs[code]);
        cache.loaded[code] = true;
        rasterised++;
    }
    return cache.glyphs[code];
}

void Face::rasterise(const RasterOptions &options, unsigned char code, Glyph &out) {
    out = Glyph();
    FT_Face f = ftFace(face);
    if (sizeSet != options.pixelSize) {
        if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(options.pixelSize)) != 0) return;
        sizeSet = options.pixelSize;
    }
    out.index = FT_Get_Char_Index(f, code);
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (options.unhinted) flags |= FT_LOAD_NO_HINTING;
    if (options.monochrome) flags |= FT_LOAD_TARGET_MONO;
    // A missing character draws the face's own "missing" glyph (index 0).
    if (FT_Load_Glyph(f, out.index, flags) != 0) return;
    FT_GlyphSlot slot = f->glyph;
    long advance = slot->advance.x;
    if (options.bold > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Pos strength = FT_Pos(options.bold) * 64;
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        advance += strength;
    }
    out.advance = int(std::min<long>(advance, INT_MAX / 2));
    if (FT_Render_Glyph(slot, options.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) !=
        0)
        return;
    const FT_Bitmap &bitmap = slot->bitmap;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char *row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        unsigned char *target = out.coverage.data() + size_t(y) * size_t(out.width);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x)
                target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(target, row, size_t(out.width));
        }
    }
}

void Face::composeLine(const std::string &text, const RasterOptions &options, bool kerning,
                       bool lineBox, LineBitmap &out) {
    out = LineBitmap();
    SizeCache &cache = cacheFor(options);
    FT_Face f = ftFace(face);
    struct Placed {
        const Glyph *glyph;
        int x;  // bitmap's left edge, whole pixels from the pen's start
    };
    std::vector<Placed> placed;
    placed.reserve(text.size());
    long pen = 0;  // 1/64 pixel
    unsigned previous = 0;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (unsigned char code : text) {
        // Control characters of ASCII and Latin-1 draw nothing.
        if (code < 32 || (code >= 127 && code < 160)) continue;
        const Glyph &g = glyph(cache, options, code);
        if (kerning && hasKerning && previous && g.index) {
            FT_Vector delta{0, 0};
            if (sizeSet != options.pixelSize &&
                FT_Set_Pixel_Sizes(f, 0, FT_UInt(options.pixelSize)) == 0)
                sizeSet = options.pixelSize;
            if (FT_Get_Kerning(f, previous, g.index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += delta.x;
        }
        previous = g.index;
        int x = roundPixels(pen) + g.left;
        if (g.width > 0 && g.height > 0) {
            placed.push_back({&g, x});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + g.width);
            minY = std::min(minY, g.top - g.height);
            maxY = std::max(maxY, g.top);
        }
        pen += g.advance;
        // Text longer than any window stops growing the bitmap.
        if (pen > (long(1) << 26)) break;
    }
    if (lineBox) {
        minX = std::min(minX, 0);
        maxX = std::max(maxX, roundPixels(pen));
        minY = std::min(minY, cache.descender);
        maxY = std::max(maxY, cache.ascender);
    }
    if (minX >= maxX || minY >= maxY) return;
    out.width = maxX - minX;
    out.height = maxY - minY;
    out.originX = -minX;
    out.originY = -minY;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (const Placed &p : placed) {
        const Glyph &g = *p.glyph;
        int left = p.x - minX;
        // The glyph's top row lands in bitmap row (top - minY - 1), counted
        // from the bottom; its rows run downwards from there.
        int topRow = g.top - minY - 1;
        for (int y = 0; y < g.height; ++y) {
            const unsigned char *source = g.coverage.data() + size_t(y) * size_t(g.width);
            unsigned char *target =
                out.coverage.data() + size_t(topRow - y) * size_t(out.width) + size_t(left);
            for (int x = 0; x < g.width; ++x) {
                int sum = target[x] + source[x];
                target[x] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
            }
        }
    }
}

}  // namespace zel::text
