#include "x11_platform.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "../../os/environment.h"

namespace zel::platform::glx {

struct Context {
    GLXContext context = nullptr;
    GLXWindow drawable = 0;  // the X window itself
};

namespace {

Display *display = nullptr;
GLXFBConfig config = nullptr;  // the default frame buffer, chosen at start-up
unsigned long chosenVisual = 0;

// The configurations chosen for the other frame-buffer requests so far. Only
// requests the driver served are kept, so the list is bounded by what the
// driver offers.
struct ChosenConfig {
    int samples = 0, stencil = 0;
    bool srgb = false;
    GLXFBConfig config = nullptr;
    unsigned long visual = 0;
};
std::vector<ChosenConfig> otherConfigs;
int glxErrorBase = -1;
std::thread starter;
bool started = false;
bool wanted = true;

// ZEL_GL=sdl leaves the OpenGL context to SDL (EGL on X11), for comparison.
bool sdlPathAsked() {
    return os::environment("ZEL_GL") == "sdl";
}

bool hasExtension(const char *name) {
    const char *extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    for (const char *at = extensions; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// RGBA with 8 bits a channel, double-buffered, a depth buffer of at least
// 24 bits, and what `request` adds (samples, stencil, sRGB); among the
// matches, one on a visual of the screen's own depth, so that windows (and
// the pop-up menus SDL draws into the same visual) are opaque where a
// compositor would treat a 32-bit visual as translucent.
bool chooseFor(const GLRequest &request, GLXFBConfig &chosen, unsigned long &visualId) {
    std::vector<int> attributes = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                   GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_X_VISUAL_TYPE,
                                   GLX_TRUE_COLOR, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24,
                                   GLX_DOUBLEBUFFER, True};
    if (request.stencil > 0) attributes.insert(attributes.end(), {GLX_STENCIL_SIZE, request.stencil});
    if (request.samples > 0)
        attributes.insert(attributes.end(),
                          {GLX_SAMPLE_BUFFERS, 1, GLX_SAMPLES, request.samples});
    if (request.srgb) attributes.insert(attributes.end(), {GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, True});
    attributes.push_back(None);
    int count = 0;
    GLXFBConfig *configs =
        glXChooseFBConfig(display, DefaultScreen(display), attributes.data(), &count);
    const int screenDepth = DefaultDepth(display, DefaultScreen(display));
    chosen = nullptr;
    for (int pass = 0; pass < 2 && !chosen; pass++) {
        for (int i = 0; i < count && !chosen; i++) {
            XVisualInfo *visual = glXGetVisualFromFBConfig(display, configs[i]);
            if (visual && (pass == 1 || visual->depth == screenDepth)) {
                chosen = configs[i];
                visualId = visual->visualid;
            }
            if (visual) XFree(visual);
        }
    }
    if (configs) XFree(configs);
    return chosen != nullptr;
}

void chooseConfig() {
    display = XOpenDisplay(nullptr);
    if (!display) return;
    int major = 0, minor = 0, eventBase = 0;
    if (!glXQueryExtension(display, &glxErrorBase, &eventBase) ||
        !glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3) ||
        !chooseFor(GLRequest(), config, chosenVisual)) {
        XCloseDisplay(display);
        display = nullptr;
        config = nullptr;
        chosenVisual = 0;
    }
}

// The configuration for `request`'s frame buffer; null with a reason.
GLXFBConfig configFor(const GLRequest &request, unsigned long &visualId, std::string &reason) {
    if (!display) {
        reason = "GLX is not set up";
        return nullptr;
    }
    if (request.defaultFrameBuffer()) {
        visualId = chosenVisual;
        return config;
    }
    for (const ChosenConfig &known : otherConfigs)
        if (known.samples == request.samples && known.stencil == request.stencil &&
            known.srgb == request.srgb) {
            visualId = known.visual;
            return known.config;
        }
    if (request.srgb && !hasExtension("GLX_ARB_framebuffer_sRGB") &&
        !hasExtension("GLX_EXT_framebuffer_sRGB")) {
        reason = "the GLX driver has no sRGB frame buffers";
        return nullptr;
    }
    ChosenConfig chosen;
    if (!chooseFor(request, chosen.config, chosen.visual)) {
        reason = "the GLX driver has none";
        return nullptr;
    }
    chosen.samples = request.samples;
    chosen.stencil = request.stencil;
    chosen.srgb = request.srgb;
    otherConfigs.push_back(chosen);
    visualId = chosen.visual;
    return chosen.config;
}

// glXCreateContextAttribsARB reports a request the driver refuses (a version
// it lacks) as an X error on the library's connection, which Xlib's default
// handler would end the process for; while it runs, errors of that
// connection are noted instead, and the others go where they went before.
int trappedError = 0;
XErrorHandler handlerBeforeTrap = nullptr;

int trapError(Display *from, XErrorEvent *error) {
    if (from == display) {
        trappedError = error->error_code;
        return 0;
    }
    return handlerBeforeTrap ? handlerBeforeTrap(from, error) : 0;
}

GLXContext createWithAttributes(PFNGLXCREATECONTEXTATTRIBSARBPROC createAttribs,
                                GLXFBConfig chosen, const GLRequest &request) {
    std::vector<int> attributes;
    if (request.major > 0 || request.core) {
        const bool first = request.major == 0;
        attributes.insert(attributes.end(),
                          {GLX_CONTEXT_MAJOR_VERSION_ARB, first ? kFirstCoreMajor : request.major,
                           GLX_CONTEXT_MINOR_VERSION_ARB, first ? kFirstCoreMinor : request.minor});
    }
    // OpenGL 1.1 immediate mode needs a compatibility context.
    attributes.insert(attributes.end(),
                      {GLX_CONTEXT_PROFILE_MASK_ARB,
                       request.core ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB
                                    : GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB});
    if (request.debug)
        attributes.insert(attributes.end(), {GLX_CONTEXT_FLAGS_ARB, GLX_CONTEXT_DEBUG_BIT_ARB});
    attributes.push_back(None);
    XSync(display, False);
    trappedError = 0;
    handlerBeforeTrap = XSetErrorHandler(trapError);
    GLXContext made = createAttribs(display, chosen, nullptr, True, attributes.data());
    XSync(display, False);
    XSetErrorHandler(handlerBeforeTrap);
    handlerBeforeTrap = nullptr;
    if (made && trappedError) {
        glXDestroyContext(display, made);
        made = nullptr;
    }
    return made;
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

unsigned long visualFor(const GLRequest &request, std::string &reason) {
    unsigned long visualId = 0;
    return configFor(request, visualId, reason) ? visualId : 0;
}

int errorBase() { return glxErrorBase; }

void stop() {
    if (starter.joinable()) starter.join();
    if (display) XCloseDisplay(display);
    display = nullptr;
    config = nullptr;
    chosenVisual = 0;
    otherConfigs.clear();
    started = false;
}

Context *create(unsigned long window, const GLRequest &request, int swapInterval,
                std::string &reason) {
    unsigned long visualId = 0;
    GLXFBConfig chosen = configFor(request, visualId, reason);
    if (!chosen) return nullptr;
    auto createAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
    // The record comes first: once the GLX context exists, nothing may throw.
    auto record = std::make_unique<Context>();
    GLXContext made = nullptr;
    if (createAttribs) made = createWithAttributes(createAttribs, chosen, request);
    if (!made && !request.defaultContext()) {
        reason = createAttribs ? "the GLX driver cannot make an " + request.contextName()
                               : "GLX cannot ask for a version, profile or debug context "
                                 "(no GLX_ARB_create_context)";
        return nullptr;
    }
    if (!made) made = glXCreateNewContext(display, chosen, GLX_RGBA_TYPE, nullptr, True);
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
