/*
 * The SDL2_image formats the Windows build leaves out. IMG.c's tables name
 * every format; each answers here as its own file (IMG_png.c, ...) does when
 * that format is not built: IMG_isX finds nothing, IMG_LoadX_RW returns
 * NULL, and IMG_InitX fails with "... images are not supported".
 */
#include "SDL_image.h"

#define ABSENT_FORMAT(name)                                                     \
    int IMG_is##name(SDL_RWops *src) { (void)src; return 0; }                  \
    SDL_Surface *IMG_Load##name##_RW(SDL_RWops *src) { (void)src; return NULL; }

#define ABSENT_LIBRARY(name, what)                                              \
    int IMG_Init##name(void) { IMG_SetError(what " images are not supported"); return -1; } \
    void IMG_Quit##name(void) {}

ABSENT_FORMAT(AVIF)
ABSENT_FORMAT(GIF)
ABSENT_FORMAT(JPG)
ABSENT_FORMAT(JXL)
ABSENT_FORMAT(LBM)
ABSENT_FORMAT(PCX)
ABSENT_FORMAT(PNG)
ABSENT_FORMAT(PNM)
ABSENT_FORMAT(QOI)
ABSENT_FORMAT(SVG)
ABSENT_FORMAT(TIF)
ABSENT_FORMAT(WEBP)
ABSENT_FORMAT(XCF)
ABSENT_FORMAT(XPM)
ABSENT_FORMAT(XV)

ABSENT_LIBRARY(AVIF, "AVIF")
ABSENT_LIBRARY(JPG, "JPEG")
ABSENT_LIBRARY(JXL, "JXL")
ABSENT_LIBRARY(PNG, "PNG")
ABSENT_LIBRARY(TIF, "TIFF")
ABSENT_LIBRARY(WEBP, "WEBP")

IMG_Animation *IMG_LoadGIFAnimation_RW(SDL_RWops *src) { (void)src; return NULL; }
IMG_Animation *IMG_LoadWEBPAnimation_RW(SDL_RWops *src) { (void)src; return NULL; }
