// Text rendered to an alpha bitmap in the system's sans-serif face, for the
// library's own drawing (menu labels). Implemented with the TrueType text.
#pragma once

#include <string>
#include <vector>

namespace zel::text {

struct LabelBitmap {
    int width = 0, height = 0;
    int baseline = 0;            // rows from the top edge to the baseline
    std::vector<unsigned char> alpha;  // rows top first, width bytes each
};

// Renders `text` (Latin-1 bytes) at `pixelSize`; false when no font could
// be found, and then the bitmap is empty.
bool renderLabel(const std::string &text, int pixelSize, LabelBitmap &out);

}  // namespace zel::text
