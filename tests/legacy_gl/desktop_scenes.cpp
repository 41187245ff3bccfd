// The scenes through the system's OpenGL 1.1 and GLU: the reference.
#include <GL/gl.h>
#include <GL/glu.h>

#include "scenes.h"

namespace legacy_gl_test {
namespace desktop {
#include "scenes.inc"
}
// Scale 1, bias 0 and colour mapping off are OpenGL's initial values: after this call colours in
// pixel uploads and reads pass through unchanged, whatever was set before in the current context.
void resetDesktopPixelTransfer() {
    const GLenum scales[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
    const GLenum biases[] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
    for (GLenum scale : scales) glPixelTransferf(scale, 1);
    for (GLenum bias : biases) glPixelTransferf(bias, 0);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
}
const std::vector<Scene> &desktopScenes() {
    return desktop::scenes();
}
}  // namespace legacy_gl_test
