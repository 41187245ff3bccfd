#include "glx_context.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace zel::platform::glx {

struct Context {
    GLXContext context = nullptr;
    GLXWindow drawable = 0;  // the X window itself
};

namespace {

Display *display = nullptr;
GLXFBConfig config = nullptr;
unsigned long chosenVisual = 0;
int glxErrorBase = -1;
std::thread starter;
bool started = false;
bool wanted = true;

// ZEL_GL=sdl leaves the OpenGL context to SDL (EGL on X11), for comparison.
bool sdlPathAsked() {
    const char *value = std::getenv("ZEL_GL");
    return value && std::strcmp(value, "sdl") == 0;
}

// RGBA with 8 bits a channel, double-buffered, a depth buffer of at least
// 24 bits; among the matches, one on a visual of the screen's own depth, so
// that windows (and the pop-up menus SDL draws into the same visual) are
// opaque where a compositor would treat a 32-bit visual as translucent.
void chooseConfig() {
    display = XOpenDisplay(nullptr);
    if (!display) return;
    int major = 0, minor = 0, eventBase = 0;
    if (!glXQueryExtension(display, &glxErrorBase, &eventBase) ||
        !glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        XCloseDisplay(display);
        display = nullptr;
        return;
    }
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                              GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, GLX_DOUBLEBUFFER, True,
                              None};
    int count = 0;
    GLXFBConfig *configs =
        glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    const int screenDepth = DefaultDepth(display, DefaultScreen(display));
    for (int pass = 0; pass < 2 && !config; pass++) {
        for (int i = 0; i < count && !config; i++) {
            XVisualInfo *visual = glXGetVisualFromFBConfig(display, configs[i]);
            if (visual && (pass == 1 || visual->depth == screenDepth)) {
                config = configs[i];
                chosenVisual = visual->visualid;
            }
            if (visual) XFree(visual);
        }
    }
    if (configs) XFree(configs);
    if (!config) {
        XCloseDisplay(display);
        display = nullptr;
    }
}

}  // namespace

void beginStart() {
    wanted = !sdlPathAsked();
    if (!wanted || started || starter.joinable()) return;
    // Two threads use Xlib at once here (this one and SDL's start-up).
    XInitThreads();
    starter = std::thread(chooseConfig);
}

bool finishStart() {
    if (starter.joinable()) starter.join();
    started = display != nullptr;
    return wanted && started;
}

unsigned long visualId() { return chosenVisual; }

int errorBase() { return glxErrorBase; }

void stop() {
    if (starter.joinable()) starter.join();
    if (display) XCloseDisplay(display);
    display = nullptr;
    config = nullptr;
    chosenVisual = 0;
    started = false;
}

Context *create(unsigned long window, int swapInterval, std::string &reason) {
    if (!display) {
        reason = "GLX is not set up";
        return nullptr;
    }
    auto createAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
    // The record comes first: once the GLX context exists, nothing may throw.
    auto record = std::make_unique<Context>();
    GLXContext made = nullptr;
    if (createAttribs) {
        // OpenGL 1.1 immediate mode needs a compatibility context.
        const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        made = createAttribs(display, config, nullptr, True, attributes);
    }
    if (!made) made = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!made) {
        reason = "GLX made no OpenGL context";
        return nullptr;
    }
    Context *context = record.release();
    context->context = made;
    context->drawable = GLXWindow(window);
    if (!glXMakeCurrent(display, context->drawable, made)) {
        glXDestroyContext(display, made);
        delete context;
        reason = "the GLX context cannot be made current";
        return nullptr;
    }
    auto swapIntervalExt = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXSwapIntervalEXT")));
    auto swapIntervalMesa = reinterpret_cast<PFNGLXSWAPINTERVALMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXSwapIntervalMESA")));
    const char *extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions && std::strstr(extensions, "GLX_EXT_swap_control") && swapIntervalExt)
        swapIntervalExt(display, context->drawable, swapInterval);
    else if (extensions && std::strstr(extensions, "GLX_MESA_swap_control") && swapIntervalMesa)
        swapIntervalMesa(unsigned(swapInterval));
    return context;
}

void destroy(Context *context) {
    if (!context) return;
    if (glXGetCurrentContext() == context->context) glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context->context);
    // Every request of this connection that names the window is handled
    // before SDL destroys the window over its own connection.
    XSync(display, False);
    delete context;
}

bool makeCurrent(Context *context) {
    if (!display) return false;
    if (!context) return glXMakeCurrent(display, None, nullptr);
    return glXMakeCurrent(display, context->drawable, context->context);
}

bool isCurrent(const Context *context) {
    return context && glXGetCurrentContext() == context->context;
}

void swap(Context *context) {
    if (!context) return;
    glXSwapBuffers(display, context->drawable);
}

}  // namespace zel::platform::glx
