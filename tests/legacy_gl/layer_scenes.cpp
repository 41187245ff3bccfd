// The same scenes through the layer on OpenGL ES.
// clang-format off
#include "native_names.h"  // first: it renames what the GL headers declare
#include <GL/gl.h>
#include <GL/glu.h>
// clang-format on

#include "scenes.h"

namespace legacy_gl_test {
namespace layer {
#include "scenes.inc"
}
const std::vector<Scene> &layerScenes() {
    return layer::scenes();
}
}  // namespace legacy_gl_test
