// The scenes through the system's OpenGL 1.1 and GLU: the reference.
#include <GL/gl.h>
#include <GL/glu.h>

#include "scenes.h"

namespace legacy_gl_test {
namespace desktop {
#include "scenes.inc"
}
const std::vector<Scene> &desktopScenes() {
    return desktop::scenes();
}
}  // namespace legacy_gl_test
