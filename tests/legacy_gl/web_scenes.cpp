// The scenes through the layer on WebGL 2, in a browser: each scene's frame
// goes to the console as one line, "frame <name> <hex RGBA rows, bottom
// first>", then "done". Built and compared with the native frames by
// web_scenes.py.
#include <GL/gl.h>
#include <GL/glu.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

#include "legacy_gl.h"
#include "scenes.h"

namespace legacy_gl_test {
namespace web {
#include "scenes.inc"
}
}  // namespace legacy_gl_test

using namespace legacy_gl_test;

int main() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    emscripten_set_canvas_element_size("#canvas", kWidth, kHeight);
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::printf("no WebGL 2 context\n");
        return 1;
    }
    for (const Scene &scene : web::scenes()) {
        zel::legacy_gl::State *state = zel::legacy_gl::createState();
        if (!state) {
            std::printf("no layer state\n");
            return 1;
        }
        zel::legacy_gl::makeCurrent(state);
        Record record;
        scene.draw(record);
        // Read as the native test reads: without a pixel transfer the
        // scene left.
        for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
            glPixelTransferf(scale, 1);
        for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
            glPixelTransferf(bias, 0);
        std::vector<unsigned char> pixels(size_t(kWidth * kHeight * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::string line = std::string("frame ") + scene.name + " ";
        static const char digits[] = "0123456789abcdef";
        for (unsigned char byte : pixels) {
            line += digits[byte >> 4];
            line += digits[byte & 15];
        }
        std::puts(line.c_str());
        std::string values = std::string("values ") + scene.name;
        char value[32];
        for (double v : record.values) {
            std::snprintf(value, sizeof value, " %.9g", v);
            values += value;
        }
        std::puts(values.c_str());
        zel::legacy_gl::destroyState(state);
    }
    std::puts("done");
    return 0;
}
