// Labels for the library's own drawing, in the system's sans-serif face.
#include "text_raster.h"

#include "font_face.h"
#include "font_lookup.h"

namespace zel::text {

namespace {

// Opened at the first label and kept for the process: labels are drawn
// often and the face's glyph cache serves them all.
Face *labelFace() {
    static bool tried = false;
    static std::unique_ptr<Face> face;
    if (!tried) {
        tried = true;
        std::string path = systemSansFont();
        std::string reason;
        if (!path.empty()) face = Face::open(path, reason);
    }
    return face.get();
}

}  // namespace

bool renderLabel(const std::string &text, int pixelSize, LabelBitmap &out) {
    out = LabelBitmap();
    Face *face = labelFace();
    if (!face || pixelSize < 1) return false;
    RasterOptions options;
    options.pixelSize = pixelSize > 1000 ? 1000 : pixelSize;
    LineBitmap line;
    face->composeLine(text, options, true, true, line);
    out.width = line.width;
    out.height = line.height;
    out.baseline = line.height - line.originY;
    out.alpha.resize(line.coverage.size());
    // The line's rows run bottom first, the label's top first.
    for (int y = 0; y < line.height; ++y)
        std::copy(line.coverage.begin() + ptrdiff_t(y) * line.width,
                  line.coverage.begin() + ptrdiff_t(y + 1) * line.width,
                  out.alpha.begin() + ptrdiff_t(line.height - 1 - y) * line.width);
    return true;
}

}  // namespace zel::text
