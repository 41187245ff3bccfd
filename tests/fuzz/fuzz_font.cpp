// libFuzzer target for font loading: the bytes of a file become a face as
// zelLoadFont's do, and a short line is composed at a few sizes and options,
// with and without the line box of a buffered block. Every line must lie
// within the limits and be as large as its coverage says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font_face.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string reason;
    std::unique_ptr<zel::text::Face> face = zel::text::Face::openBytes(data, size, reason);
    if (!face) {
        if (reason.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    struct Run {
        int pixelSize;
        bool monochrome, unhinted;
        int bold;
    } runs[] = {
        {1, false, false, 0}, {16, false, false, 0}, {24, true, false, 2}, {60, false, true, 4}};
    for (const Run &run : runs) {
        zel::text::RasterOptions options;
        options.pixelSize = run.pixelSize;
        options.monochrome = run.monochrome;
        options.unhinted = run.unhinted;
        options.bold = run.bold;
        for (bool lineBox : {false, true}) {
            zel::text::LineBitmap line;
            face->composeLine("AVa fj\xe9!", options, true, lineBox, line);
            if (line.width < 0 || line.height < 0 || line.width > zel::kMaxLineWidth ||
                line.height > 3 * run.pixelSize + 32 ||
                line.coverage.size() != size_t(line.width) * size_t(line.height))
                std::abort();
            volatile unsigned sum = 0;
            for (unsigned char c : line.coverage) sum = sum + c;
        }
    }
    // Only the glyph used last may hold the cache above its bound.
    if (face->glyphCacheBytes() > zel::text::Face::kGlyphCacheBytes && face->glyphsCached() > 1)
        std::abort();
    return 0;
}
