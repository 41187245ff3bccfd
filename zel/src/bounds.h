// The library's bounds in one place: those a program can read are in zel.h
// (ZEL_WINDOW_MAX_SIDE, ZEL_WINDOW_MAX_TITLE, ZEL_IMAGE_MAX_SIDE,
// ZEL_IMAGE_MAX_PIXELS); those it meets only as a refusal are here.
#pragma once

#include <cstddef>

#include "zel.h"

// A bound as text, for the line that names it.
#define ZEL_NUMBER_TEXT(number) #number
#define ZEL_BOUND_TEXT(bound) ZEL_NUMBER_TEXT(bound)

namespace zel {

// The longest clipboard text, in bytes, either way (said as "256 MiB").
constexpr size_t kMaxClipboardBytes = size_t(256) << 20;

// The largest OpenGL version number, sample count or stencil depth taken:
// far beyond any driver, small enough for the drivers' own arithmetic.
constexpr int kMaxGLNumber = 1000;

// Text lines are cut at this width in pixels: as wide as the widest window.
constexpr int kMaxLineWidth = ZEL_WINDOW_MAX_SIDE;

// Font files larger than this are refused: a face holds its whole file, and
// the largest fonts (whole CJK collections) are a few tens of megabytes.
constexpr long long kMaxFontFileBytes = 64LL * 1024 * 1024;

// The largest image file worth reading: the biggest picture the limits
// allow at 4 bytes a pixel, with room for headers, palettes and row padding.
constexpr long long kMaxImageFileBytes =
    4LL * ZEL_IMAGE_MAX_PIXELS + 4LL * ZEL_IMAGE_MAX_SIDE + (1LL << 20);

// zelFontMode's pixel size (option 20) and emboldening (option 27).
#define ZEL_FONT_MAX_PIXEL_SIZE 1000
#define ZEL_FONT_MAX_BOLD 4

}  // namespace zel
