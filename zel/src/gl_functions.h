// The OpenGL functions past version 1.1 that the library calls itself.
// Windows' opengl32 exports OpenGL 1.1 alone; the rest comes from the
// driver, found by name through the window system while a context is
// current (platform::glFunction). On Linux libGL exports them and they are
// called directly. A function the driver lacks does nothing (queries leave
// their result as it was): the library asks for these only of contexts
// recent enough to have them, or where doing nothing is what the context
// would do anyway.
#pragma once

#include <GL/gl.h>

namespace zel::gl {

void blendEquation(GLenum mode);
void bindBuffer(GLenum target, GLuint buffer);
void getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum name,
                                         GLint *value);

}  // namespace zel::gl
