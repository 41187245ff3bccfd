// TrueType text: placeholder until the text renderer lands; every call is
// accepted and draws nothing.
#include "harness/harness.h"
#include "internal.h"

namespace zel {
void releaseFonts(Context *) {}
}  // namespace zel

extern "C" {
int32_t zelFontMode(ZelContext, int32_t, int32_t) { return 0; }
ZelFont zelLoadFont(ZelContext, const char *, int32_t, int32_t *, int32_t *) { return 0; }
int32_t zelDrawFont(ZelContext, ZelFont, const char *, int32_t) { return 0; }
int32_t zelDrawBufferedFont(ZelContext, ZelFont, const char *, ZelFontBuffer *) { return 0; }
int32_t zelFreeBufferedFont(ZelContext, ZelFontBuffer *) { return 0; }
}
