// The OpenGL context and frame buffer a window asks for, from the window
// properties (zel.h): shared by the window properties and the platform.
#pragma once

#include <string>

namespace zel {

struct GLRequest {
    int major = 0, minor = 0;  // 0, 0: the library's default version
    bool core = false;         // false: the compatibility profile
    bool debug = false;
    int samples = 0;  // 0: no multisample buffer
    int stencil = 0;  // 0: no stencil bits asked for
    bool srgb = false;

    // The context the five programs get: compatibility, any version.
    bool defaultContext() const { return major == 0 && !core && !debug; }
    // The frame buffer chosen at start-up serves this request.
    bool defaultFrameBuffer() const { return samples == 0 && stencil == 0 && !srgb; }
    // "4 samples, 8 stencil bits and sRGB", for failure reasons.
    std::string frameBufferName() const {
        return std::to_string(samples) + " samples, " + std::to_string(stencil) + " stencil bits" +
               (srgb ? " and sRGB" : "");
    }
    // "OpenGL 3.3 core profile debug context", for failure reasons.
    std::string contextName() const {
        std::string name = "OpenGL ";
        if (major > 0) name += std::to_string(major) + "." + std::to_string(minor) + " ";
        name += core ? "core profile " : "compatibility profile ";
        return name + (debug ? "debug context" : "context");
    }
};

// A core profile exists from OpenGL 3.2 on; a core request without a
// version asks for that one (drivers give their newest core version).
constexpr int kFirstCoreMajor = 3, kFirstCoreMinor = 2;

}  // namespace zel
