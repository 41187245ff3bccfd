// A TrueType face on FreeType with its glyph cache, and the composition of
// a line of text into one coverage bitmap. Used by the program-facing text
// (font.cpp) and by the library's own labels (text_raster.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel::text {

// What changes the pixels of a glyph, and so keys the glyph cache.
struct RasterOptions {
    int pixelSize = 16;
    bool monochrome = false;  // one-bit glyphs, no anti-aliasing
    bool unhinted = false;    // outlines as designed, not fitted to the pixel grid
    int bold = 0;             // synthetic emboldening, in whole pixels (0 to 4)
    bool operator<(const RasterOptions &o) const {
        if (pixelSize != o.pixelSize) return pixelSize < o.pixelSize;
        if (monochrome != o.monochrome) return monochrome < o.monochrome;
        if (unhinted != o.unhinted) return unhinted < o.unhinted;
        return bold < o.bold;
    }
};

struct Glyph {
    unsigned index = 0;  // glyph index in the face, 0 for none
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offset from the pen: right, and up to the top row
    int advance = 0;        // pen advance in 1/64 pixel
    std::vector<unsigned char> coverage;  // rows top first, width bytes each
};

// A line composed from glyphs: coverage 0..255, rows bottom first. The pen
// started at (originX, originY) from the bitmap's bottom-left corner, so the
// baseline is row originY.
struct LineBitmap {
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    std::vector<unsigned char> coverage;
};

class Face {
   public:
    // Opens the font file; null with a reason when FreeType cannot read it.
    static std::unique_ptr<Face> open(const std::string &path, std::string &reason);
    ~Face();
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    // Composes `text` (Latin-1 bytes; control characters draw nothing) with
    // kerning when asked. `lineBox`: the bitmap spans at least the face's
    // ascender to descender and the pen's whole advance, else only the ink.
    void composeLine(const std::string &text, const RasterOptions &options, bool kerning,
                     bool lineBox, LineBitmap &out);

    // Glyphs rasterised since the face was opened (the cache's misses).
    uint64_t glyphsRasterised() const { return rasterised; }

   private:
    Face() = default;
    struct SizeCache {
        std::array<Glyph, 256> glyphs;
        std::array<bool, 256> loaded{};
        int ascender = 0, descender = 0;  // whole pixels, descender <= 0
    };
    SizeCache &cacheFor(const RasterOptions &options);
    const Glyph &glyph(SizeCache &cache, const RasterOptions &options, unsigned char code);
    void rasterise(const RasterOptions &options, unsigned char code, Glyph &out);

    void *face = nullptr;  // FT_Face
    bool hasKerning = false;
    int sizeSet = -1;
    std::map<RasterOptions, std::unique_ptr<SizeCache>> caches;
    uint64_t rasterised = 0;
};

}  // namespace zel::text
