// A TrueType face on FreeType with its glyph cache, and the composition of
// a line of text into one coverage bitmap. Used by the program-facing text
// (font.cpp) and by the library's own labels (text_raster.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bounds.h"
#include "data_file.h"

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
    bool operator==(const RasterOptions &o) const {
        return pixelSize == o.pixelSize && monochrome == o.monochrome && unhinted == o.unhinted &&
               bold == o.bold;
    }
};

struct Glyph {
    unsigned index = 0;  // glyph index in the face, 0 for none
    int width = 0, height = 0;
    int left = 0, top = 0;  // bitmap offset from the pen: right, and up to the top row
    int advance = 0;        // pen advance in 1/64 pixel
    // Rows top first, `stride` bytes each: the row's width, then
    // kRowPadding zeros, so that a row is read in whole 16-byte blocks.
    int stride = 0;
    std::vector<unsigned char> coverage;
    static constexpr int kRowPadding = 15;
    int error = 0;         // FreeType's error when the glyph could not be made (no ink)
    int hintingError = 0;  // FreeType's error of the hinting, when drawn unhinted for it
    bool cut = false;      // its ink or advance reached beyond the ink limits, and was cut
    bool leftOut = false;  // its outline reached beyond what FreeType draws: no ink
};

// FreeType draws no glyph that reaches further than this from its origin,
// in pixels (its rasteriser's sums need not fit beyond; on Windows, where
// a long is 32 bits, an outline reaching further may never finish).
constexpr long kMaxOutlineReach = 0x7FFF;

// What went wrong in composing a line: the first glyph that could not be
// made (`error`, for character `code`; the line lacks it), the first
// hinting that failed (those glyphs are drawn unhinted), the first glyph cut
// to the ink limits (`cutCode`) and left out for its reach (`leftOutCode`),
// and whether the line's glyphs reached the coverage limit (the text is cut
// there). 0: none.
struct GlyphFailure {
    int error = 0;
    unsigned char code = 0;
    int hintingError = 0;
    unsigned char cutCode = 0, leftOutCode = 0;
    bool lineCut = false;
};

// FreeType's words for one of its error codes ("invalid argument").
std::string failureText(int error);

// How far ink may reach at a pixel size, in pixels: from a glyph's origin,
// an em and a bit to the left and below, two ems and a bit to the right
// and above (a glyph's advance and a kerning move stay within the same
// reach); from a line's pen start, as far below and above. A glyph's ink
// beyond is cut before it is rasterised, and a font's claimed ascender
// and descender count only within them, so that a font with extreme
// metrics (a tiny units-per-em, a huge ascender or advance) cannot make a
// glyph or a line enormous: a glyph's bitmap is at most 3 * size + 32
// pixels a side, a line at most kMaxLineWidth wide and 3 * size + 32 high.
struct InkLimits {
    int left, below, above, right;
};
inline InkLimits inkLimits(int pixelSize) {
    return {pixelSize + 16, pixelSize + 16, 2 * pixelSize + 16, 2 * pixelSize + 16};
}

// The most pixels the glyph bitmaps of one line may cover in all: as many
// as the largest line holds. A glyph that would pass it ends the line (only
// a font whose glyphs do not advance reaches it), so that text of any
// length costs at most that much rasterising and composing.
inline long long lineCoverageLimit(int pixelSize) {
    const InkLimits limits = inkLimits(pixelSize);
    return (long long)kMaxLineWidth * (limits.above + limits.below);
}

// A line composed from glyphs: coverage 0..255, rows bottom first. The pen
// started at (originX, originY) from the bitmap's bottom-left corner, so the
// baseline is row originY.
struct LineBitmap {
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    std::vector<unsigned char> coverage;
    GlyphFailure failure;
};

// What each coverage value (0 to 255) becomes in a line's pixels: `bytes`
// bytes (1 to 4) of `pixel[coverage]`.
struct PixelTable {
    alignas(4) unsigned char pixel[256][4] = {};
    int bytes = 1;
    bool identity = false;  // one byte, the coverage itself
    // Four bytes {colour[k] * ca / 255 for k < 3, ca}, ca = c * colour[3] /
    // 255, each rounded to nearest: computed many at a time where the
    // processor can, rather than looked up.
    bool premultiplied = false;
    unsigned char colour[4] = {};
    static PixelTable coverage();
};

// A line's glyphs in their places, and the bitmap they make: `width` by
// `height`, the pen's start at (originX, originY) from its bottom-left.
struct LineLayout {
    struct Placed {
        unsigned char code;
        int left;  // bitmap column of the glyph's left edge (may be negative)
        int width, height;
        int topRow;          // bitmap row of the glyph's top row, counted from the bottom
        const Glyph *glyph;  // null when the cache let a glyph go while placing
    };
    int width = 0, height = 0, originX = 0, originY = 0;
    std::vector<Placed> placed;  // by left edge
    RasterOptions options;
    uint64_t evictions = 0;  // the cache's count of glyphs let go once placed;
                             // the pointers hold while it is the same
    GlyphFailure failure;
};

class Face {
   public:
    // Opens the font file at `path` (a regular file only, never blocking on
    // a FIFO); null with a reason when it cannot be read as a font.
    static std::unique_ptr<Face> open(const std::string &path, std::string &reason);
    // Opens the font in the open regular file `file`, `size` bytes long
    // (read whole into memory; at most kMaxFontFileBytes). The file is
    // closed before the call returns, whatever happens.
    static std::unique_ptr<Face> openFile(ReadableFile file, long long size, std::string &reason);
    // Opens a font held in memory; the face keeps its own copy of the bytes.
    static std::unique_ptr<Face> openBytes(const unsigned char *data, size_t size,
                                           std::string &reason);
    static std::unique_ptr<Face> openBytes(std::vector<unsigned char> bytes, std::string &reason);
    ~Face();
    Face(const Face &) = delete;
    Face &operator=(const Face &) = delete;

    // Composes `text` (Latin-1 bytes; control characters draw nothing) with
    // kerning when asked. `lineBox`: the bitmap spans at least the face's
    // ascender to descender and the pen's whole advance, else only the ink.
    void composeLine(const std::string &text, const RasterOptions &options, bool kerning,
                     bool lineBox, LineBitmap &out);
    // The same in two steps: the glyphs' places and the line's size, then
    // the line written through `table` straight into `out` (width * height
    // * table.bytes bytes, rows bottom first), in one pass over it.
    void layoutLine(const std::string &text, const RasterOptions &options, bool kerning,
                    bool lineBox, LineLayout &out);
    void drawLine(const LineLayout &layout, const PixelTable &table, unsigned char *out);

    // Glyphs rasterised since the face was opened (the cache's misses).
    uint64_t glyphsRasterised() const { return rasterised; }
    // Bytes the glyph cache holds, with the bookkeeping of each glyph, and
    // the number of glyphs.
    size_t glyphCacheBytes() const { return glyphBytes; }
    size_t glyphsCached() const { return glyphs.size(); }

    // The glyph cache keeps at most this many bytes (least recently used
    // glyphs go first), or the one glyph used last when it alone is larger
    // (a glyph at the largest sizes may be), so that a glyph is not made
    // again for every strip of the line it is drawn in.
    static constexpr size_t kGlyphCacheBytes = 8 * 1024 * 1024;

   private:
    Face() = default;
    static std::unique_ptr<Face> openWith(void *openArgs, std::string &reason);
    struct GlyphKey {
        RasterOptions options;
        unsigned char code;
        bool operator<(const GlyphKey &o) const {
            if (code != o.code) return code < o.code;
            return options < o.options;
        }
    };
    struct CachedGlyph {
        Glyph glyph;
        size_t bytes = 0;
        std::list<GlyphKey>::iterator use;  // its place in `recentGlyphs`
    };
    struct LineMetrics {
        int ascender = 0, descender = 0;  // whole pixels, descender <= 0
    };
    bool setPixelSize(int pixelSize);
    const LineMetrics &lineMetrics(int pixelSize);
    const Glyph &glyph(const RasterOptions &options, unsigned char code);
    void trimGlyphCache();
    void drawInBands(const LineLayout &layout, const PixelTable &table, unsigned char *out);
    void drawInStrips(const LineLayout &layout, const PixelTable &table, unsigned char *out);
    void rasterise(const RasterOptions &options, unsigned char code, Glyph &out);

    void *face = nullptr;              // FT_Face
    std::vector<unsigned char> bytes;  // the font, when opened from memory
    bool hasKerning = false;
    int sizeSet = -1;
    std::map<GlyphKey, CachedGlyph> glyphs;
    std::list<GlyphKey> recentGlyphs;  // most recently used first
    size_t glyphBytes = 0;
    uint64_t evictions = 0;  // glyphs the cache has let go
    // The cached glyphs of the options drawn last, by character code: a
    // line's glyphs are found without a search of the whole cache. Emptied
    // whenever the cache lets a glyph go or the options change.
    RasterOptions recentOptions;
    std::map<GlyphKey, CachedGlyph>::iterator byCode[256];
    bool byCodeSet[256] = {};
    std::map<int, LineMetrics> metricsBySize;  // at most one per pixel size (1 to 1000)
    uint64_t rasterised = 0;
};

}  // namespace zel::text
