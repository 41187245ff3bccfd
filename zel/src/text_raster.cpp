// Placeholder until the TrueType text lands: no label can be rendered.
#include "text_raster.h"

namespace zel::text {
bool renderLabel(const std::string &, int, LabelBitmap &out) {
    out = LabelBitmap();
    return false;
}
}  // namespace zel::text
