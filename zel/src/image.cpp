// Images: placeholder until the image codecs land.
#include "internal.h"

extern "C" {
int32_t zelLoadImage(ZelContext, ZelImage *, int32_t, const char *, int32_t) { return 0; }
int32_t zelResizeImage(ZelContext, ZelImage *, int32_t, int32_t) { return 0; }
int32_t zelFreeImage(ZelContext, ZelImage *) { return 0; }
int32_t zelSaveImage(ZelContext, ZelImage *, const char *) { return 0; }
int32_t zelScreenShot(ZelContext, ZelImage *) { return 0; }
}
