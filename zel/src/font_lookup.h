// Finding a font file among the system's fonts: fontconfig on Linux
// (os/posix/font_lookup.cpp), the fonts folder and the registry's font
// lists on Windows (os/windows/font_lookup.cpp).
#pragma once

#include <string>

namespace zel::text {

// The system font file for a font file name such as "arial.ttf", or an
// empty string when the system has none. The rules are documented with
// zelLoadFont in zel.h.
std::string systemFontFor(const std::string &fileName);

// The system's sans-serif face for the library's own labels: Liberation
// Sans when installed, else fontconfig's "sans-serif" (Linux) or the first
// of Arial, Segoe UI, Tahoma and Verdana (Windows). Empty when none.
std::string systemSansFont();

}  // namespace zel::text
