// What a window's OpenGL context and frame buffer really are, read back from
// OpenGL: for the trace's format line and for the library's own drawing,
// which a core profile (without the legacy calls) does not allow.
#pragma once

#include <string>

namespace zel {

struct Context;

struct ContextFormat {
    int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0, samples = 0;
    bool doubleBuffer = false;
    bool srgb = false;  // the colour buffer is sRGB-encoded
    bool core = false;
    bool debug = false;
    std::string version;  // GL_VERSION
};

// The format of the current context, read without an OpenGL error in any
// version and profile.
ContextFormat currentContextFormat();
// Whether the current context is a core profile (no legacy calls).
bool currentContextIsCore();
// Whether the window of `context` whose OpenGL context is current has a
// core profile (false when none of its windows is current).
bool coreProfileCurrent(Context *context);

}  // namespace zel
