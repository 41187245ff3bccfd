// Small scenes drawn in OpenGL 1.1, compiled twice from scenes.inc: once
// against the system's desktop GL and GLU, once against the layer's
// entry points (native_names.h).
#pragma once

#include <cstddef>
#include <vector>

namespace legacy_gl_test {

using std::size_t;

constexpr int kWidth = 96, kHeight = 72;

// Values a scene reads back (errors, queries, read pixels), in order.
struct Record {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
};

struct Scene {
    const char *name;
    void (*draw)(Record &record);
};

const std::vector<Scene> &desktopScenes();
// Before the test reads a desktop frame: the pixel transfer a scene left
// would scale what glReadPixels reads (ES has none).
void resetDesktopPixelTransfer();
const std::vector<Scene> &layerScenes();

}  // namespace legacy_gl_test
