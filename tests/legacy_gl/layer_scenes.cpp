// The same scenes through the layer on OpenGL ES.
#include "native_names.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scenes.h"

namespace legacy_gl_test {
namespace layer {
#include "scenes.inc"
}
const std::vector<Scene> &layerScenes() { return layer::kScenes; }
}  // namespace legacy_gl_test
