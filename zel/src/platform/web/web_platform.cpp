// The browser backend: each window is a canvas on the page with a caption
// above it (its title and a close button), and a WebGL context of its own.
// What a page cannot do is a documented limit (docs/library.md): windows
// are laid out by the page, so positions are not the program's, and no
// window minimizes.
#include "web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <map>

#include "../../os/environment.h"
#include "zel.h"

#ifdef ZEL_WEB_LEGACY_GL
// The OpenGL 1.1 layer on WebGL 2 (legacy_gl/), linked when it is in the
// tree (cmake/ZelWeb.cmake): each window's context has a layer state of its
// own, made current with it.
#include "../../legacy_gl/legacy_gl.h"
#endif

namespace zel::platform {

namespace {

// The layer's side of a window's context. Without the layer a window has
// WebGL alone.
#ifdef ZEL_WEB_LEGACY_GL
using LayerState = legacy_gl::State;
constexpr bool kLayer = true;
LayerState *createLayer() {
    return legacy_gl::createState();
}
void destroyLayer(LayerState *state) {
    legacy_gl::destroyState(state);
}
void makeLayerCurrent(LayerState *state) {
    legacy_gl::makeCurrent(state);
}
void flushLayer() {
    legacy_gl::flush();
}
void *layerFunction(const char *name) {
    return legacy_gl::entryPoint(name);
}
#else
struct LayerState;
constexpr bool kLayer = false;
LayerState *createLayer() {
    return nullptr;
}
void destroyLayer(LayerState *) {}
void makeLayerCurrent(LayerState *) {}
void flushLayer() {}
void *layerFunction(const char *) {
    return nullptr;
}
#endif

// The page's elements of window ID: a block holding the caption (title and
// close button), the canvas and, for a resizable window, a strip below it
// with a grip: the page's frame, as a canvas has no window manager. The
// canvas takes the keyboard focus (tabindex) and keeps the context menu
// from a right click.
EM_JS(void, zel_web_create_elements,
      (int id, const char *title, int width, int height, int resizable), {
    var block = document.createElement('div');
    block.id = 'zel-window-' + id;
    block.className = 'zel-window';
    block.style.display = 'inline-block';
    block.style.margin = '4px';
    block.style.verticalAlign = 'top';
    var caption = document.createElement('div');
    caption.className = 'zel-caption';
    caption.style.display = 'flex';
    caption.style.font = '13px sans-serif';
    caption.style.background = '#dde';
    caption.style.padding = '2px 4px';
    var name = document.createElement('span');
    name.id = 'zel-title-' + id;
    name.className = 'zel-title';
    name.style.flex = '1';
    name.textContent = UTF8ToString(title);
    var close = document.createElement('button');
    close.id = 'zel-close-' + id;
    close.className = 'zel-close';
    close.title = 'Close';
    close.textContent = '\u00d7';
    caption.appendChild(name);
    caption.appendChild(close);
    var canvas = document.createElement('canvas');
    canvas.id = 'zel-canvas-' + id;
    canvas.className = 'zel-canvas';
    canvas.tabIndex = 0;
    canvas.width = width;
    canvas.height = height;
    canvas.style.display = 'block';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.outline = 'none';
    canvas.addEventListener(
        'contextmenu', function(e) { e.preventDefault(); });
    // A press gives the canvas the keyboard focus, as a click on a desktop
    // window activates it.
    canvas.addEventListener(
        'mousedown', function() { canvas.focus(); });
    // So does a press on the caption's title, as on a desktop's title bar.
    name.addEventListener('mousedown', function(e) {
        e.preventDefault();
        canvas.focus();
    });
    block.appendChild(caption);
    block.appendChild(canvas);
    if (resizable) {
        var strip = document.createElement('div');
        strip.className = 'zel-frame';
        strip.style.display = 'flex';
        strip.style.justifyContent = 'flex-end';
        strip.style.background = '#dde';
        var grip = document.createElement('div');
        grip.id = 'zel-grip-' + id;
        grip.className = 'zel-grip';
        grip.title = 'Resize';
        grip.style.width = '12px';
        grip.style.height = '12px';
        grip.style.cursor = 'nwse-resize';
        grip.style.background = 'linear-gradient(135deg, transparent 55%, #889 55%)';
        // A drag of the grip sizes the canvas by the pointer's travel; the
        // moves are the grip's alone (taken before the canvas sees them).
        grip.addEventListener('mousedown', function(e) {
            if (e.button != 0) return;
            e.preventDefault();
            var fromX = e.clientX, fromY = e.clientY, fromWidth = canvas.width, fromHeight = canvas.height;
            function move(m) {
                m.stopPropagation();
                _zel_web_grip_moved(id, fromWidth + m.clientX - fromX, fromHeight + m.clientY - fromY);
            }
            function up(u) {
                move(u);
                window.removeEventListener('mousemove', move, true);
                window.removeEventListener('mouseup', up, true);
            }
            window.addEventListener('mousemove', move, true);
            window.addEventListener('mouseup', up, true);
        });
        strip.appendChild(grip);
        block.appendChild(strip);
    }
    var place = document.getElementById('zel-windows') || document.body;
    place.appendChild(block);
});

EM_JS(void, zel_web_remove_elements, (int id), {
    var block = document.getElementById('zel-window-' + id);
    if (block) block.remove();
});

EM_JS(void, zel_web_set_title, (int id, const char *title), {
    var name = document.getElementById('zel-title-' + id);
    if (name) name.textContent = UTF8ToString(title);
});

EM_JS(void, zel_web_set_visible, (int id, int visible), {
    var block = document.getElementById('zel-window-' + id);
    if (block) block.style.display = visible ? 'inline-block' : 'none';
});

// How the window's block sits on the page: 0 in the page's flow, 1
// maximized (over the page, its caption kept), 2 full screen (over the
// page, no caption).
EM_JS(void, zel_web_set_layout, (int id, int layout), {
    var block = document.getElementById('zel-window-' + id);
    if (!block) return;
    var over = layout != 0;
    block.style.position = over ? 'fixed' : "";
    block.style.left = over ? '0' : "";
    block.style.top = over ? '0' : "";
    block.style.margin = over ? '0' : '4px';
    block.style.zIndex = over ? '1' : "";
    block.firstChild.style.display = layout == 2 ? 'none' : 'flex';
    var strip = block.querySelector('.zel-frame');
    if (strip) strip.style.display = over ? 'none' : 'flex';
});

EM_JS(int, zel_web_viewport_width, (), { return window.innerWidth | 0; });
EM_JS(int, zel_web_viewport_height, (), { return window.innerHeight | 0; });
EM_JS(int, zel_web_visible_width, (), { return document.documentElement.clientWidth | 0; });
EM_JS(int, zel_web_visible_height, (), { return document.documentElement.clientHeight | 0; });
EM_JS(int, zel_web_canvas_view_left, (int id), {
    var canvas = document.getElementById('zel-canvas-' + id);
    return canvas ? Math.round(canvas.getBoundingClientRect().left) : 0;
});
EM_JS(int, zel_web_canvas_view_top, (int id), {
    var canvas = document.getElementById('zel-canvas-' + id);
    return canvas ? Math.round(canvas.getBoundingClientRect().top) : 0;
});
EM_JS(int, zel_web_caption_height, (int id), {
    var block = document.getElementById('zel-window-' + id);
    return block ? block.firstChild.offsetHeight | 0 : 0;
});

int users = 0;
int nextId = 1;
std::map<int, NativeWindow *> windows;
NativeWindow *currentWindow = nullptr;
double startMs = 0;
// The layer's state of each window's context (null without the layer).
std::map<NativeWindow *, LayerState *> layerStates;

bool wantsHeadless() {
    const std::string value = os::environment("ZEL_HEADLESS");
    return !value.empty() && value != "0";
}

// What a browser can give of `request`; false with the reason otherwise.
bool browserGives(const GLRequest &request, std::string &reason) {
    if (request.core || request.major > 1 || (request.major == 1 && request.minor > 1)) {
        reason = "the browser gives WebGL, on which the library offers OpenGL 1.1, not an " +
                 request.contextName();
        return false;
    }
    if (request.debug) {
        reason = "the browser gives no debug contexts";
        return false;
    }
    if (request.srgb) {
        reason = "a WebGL canvas has no sRGB frame buffer";
        return false;
    }
    if (request.stencil > 8) {
        reason = "a WebGL canvas has at most 8 stencil bits";
        return false;
    }
    return true;
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeContext(NativeWindow *window, std::string &reason) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    const GLRequest &gl = window->settings.gl;
    attributes.alpha = false;  // a desktop window's frame is opaque
    attributes.depth = true;
    attributes.stencil = gl.stencil > 0;
    // The browser chooses the sample count of an antialiased canvas.
    attributes.antialias = gl.samples > 0;
    attributes.premultipliedAlpha = false;
    // Captures and screenshots read the frame after it was shown.
    attributes.preserveDrawingBuffer = true;
    attributes.enableExtensionsByDefault = true;
    // The layer is written on WebGL 2 (OpenGL ES 3.0); WebGL alone takes 1.
    for (const int version : {2, 1}) {
        if (kLayer && version == 1) break;
        attributes.majorVersion = version;
        attributes.minorVersion = 0;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
            emscripten_webgl_create_context(window->selector.c_str(), &attributes);
        if (context > 0) {
            window->webglVersion = version;
            return context;
        }
    }
    reason = kLayer ? "the browser gives this page no WebGL 2 context"
                    : "the browser gives this page no WebGL context";
    return 0;
}

}  // namespace

namespace web {

NativeWindow *windowById(int id) {
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second;
}

}  // namespace web

bool acquire(std::string &) {
    if (users++ == 0) {
        startMs = emscripten_get_now();
        inputVideoStarted("web");
    }
    return true;
}

void release() {
    if (users <= 0) return;
    if (--users == 0) web::resetInput();
}

NativeWindow *createWindow(const WindowSettings &settings, Window *owner, std::string &reason) {
    if (!browserGives(settings.gl, reason)) return nullptr;
    web::keepQueueStorage();
    auto *window = new NativeWindow;
    window->id = nextId++;
    window->owner = owner;
    window->settings = settings;
    window->selector = "#zel-canvas-" + std::to_string(window->id);
    window->width = settings.width;
    window->height = settings.height;
    zel_web_create_elements(window->id, settings.title.c_str(), settings.width, settings.height,
                            settings.frame == WindowFrame::Resizable);
    window->context = makeContext(window, reason);
    if (!window->context) {
        zel_web_remove_elements(window->id);
        delete window;
        return nullptr;
    }
    // Headless on the web is the same page with the window's canvas not
    // shown: it still draws, and captures read it.
    if (wantsHeadless()) {
        window->visible = false;
        zel_web_set_visible(window->id, 0);
    }
    emscripten_webgl_make_context_current(window->context);
    LayerState *layer = nullptr;
    if (kLayer) {
        layer = createLayer();
        if (!layer) {
            reason = "the OpenGL 1.1 layer could not start on the window's WebGL context";
            emscripten_webgl_make_context_current(currentWindow ? currentWindow->context : 0);
            emscripten_webgl_destroy_context(window->context);
            zel_web_remove_elements(window->id);
            delete window;
            return nullptr;
        }
    }
    windows[window->id] = window;
    layerStates[window] = layer;
    web::listen(window);
    makeCurrent(window);
    return window;
}

void destroyWindow(NativeWindow *window) {
    if (!window) return;
    web::stopListening(window);
    web::forget(window);
    auto state = layerStates.find(window);
    if (state != layerStates.end()) {
        // The layer frees its WebGL objects in their own context.
        if (state->second &&
            emscripten_webgl_make_context_current(window->context) == EMSCRIPTEN_RESULT_SUCCESS)
            destroyLayer(state->second);
        layerStates.erase(state);
    }
    // The current window stays current; none is when it is this one.
    if (currentWindow == window) {
        currentWindow = nullptr;
        makeLayerCurrent(nullptr);
        emscripten_webgl_make_context_current(0);
    } else if (currentWindow) {
        makeCurrent(currentWindow);
    }
    emscripten_webgl_destroy_context(window->context);
    zel_web_remove_elements(window->id);
    windows.erase(window->id);
    delete window;
}

const char *contextPath(NativeWindow *window) {
    if (!window) return "none";
    return window->webglVersion == 2 ? "webgl2" : "webgl";
}

bool makeCurrent(NativeWindow *window) {
    if (!window) return false;
    if (emscripten_webgl_make_context_current(window->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    currentWindow = window;
    auto state = layerStates.find(window);
    makeLayerCurrent(state != layerStates.end() ? state->second : nullptr);
    return true;
}

NativeWindow *current() {
    return currentWindow;
}

void *glFunction(const char *name) {
    if (!currentWindow || !name) return nullptr;
    // The layer's GL 1.1 entry points first: the programs' calls are its.
    if (void *function = layerFunction(name)) return function;
    return emscripten_webgl_get_proc_address(name);
}

// The canvas shows what was drawn when the loop next yields to the browser
// (events.cpp): a WebGL canvas presents its frame when control returns.
void swapBuffers(NativeWindow *window) {
    // What immediate mode gathered is drawn before the frame is shown.
    if (window && window == currentWindow) flushLayer();
    web::framePresented();
}

void clientSize(NativeWindow *window, int &width, int &height) {
    width = window ? window->width : 0;
    height = window ? window->height : 0;
}
void framebufferSize(NativeWindow *window, int &width, int &height) {
    clientSize(window, width, height);
}

namespace {

// The size and state events are queued before anything changes: a queue
// that has no memory for them fails the call with the window as it was.
// They carry no values (their dispatch reads the window's), so one queued
// before a later failure reports the unchanged window.
void setCanvasSize(NativeWindow *window, int width, int height) {
    width = std::max(1, std::min(width, ZEL_WINDOW_MAX_SIDE));
    height = std::max(1, std::min(height, ZEL_WINDOW_MAX_SIDE));
    emscripten_set_canvas_element_size(window->selector.c_str(), width, height);
    emscripten_set_element_css_size(window->selector.c_str(), width, height);
    window->width = width;
    window->height = height;
}

void resizeCanvas(NativeWindow *window, int width, int height) {
    web::queueSize(window);
    setCanvasSize(window, width, height);
}

// Maximized and full screen fill the page's viewport below the caption.
void fillViewport(NativeWindow *window, int state) {
    web::queueSize(window);
    web::queueState(window);
    if (window->state == ZEL_WINDOW_NORMAL) {
        window->restoreWidth = window->width;
        window->restoreHeight = window->height;
    }
    zel_web_set_layout(window->id, state == ZEL_WINDOW_MAXIMIZED ? 1 : 2);
    const int caption = state == ZEL_WINDOW_MAXIMIZED ? zel_web_caption_height(window->id) : 0;
    setCanvasSize(window, zel_web_viewport_width(), zel_web_viewport_height() - caption);
    window->state = state;
}

void backToNormal(NativeWindow *window) {
    if (window->state == ZEL_WINDOW_NORMAL) return;
    web::queueSize(window);
    web::queueState(window);
    window->state = ZEL_WINDOW_NORMAL;
    zel_web_set_layout(window->id, 0);
    setCanvasSize(window, window->restoreWidth, window->restoreHeight);
}

}  // namespace

void setClientSize(NativeWindow *window, int width, int height) {
    if (!window || width < 1 || height < 1) return;
    const bool leavesState = window->state != ZEL_WINDOW_NORMAL;
    if (leavesState) web::queueState(window);
    web::queueSize(window);
    if (leavesState) {
        window->state = ZEL_WINDOW_NORMAL;
        zel_web_set_layout(window->id, 0);
    }
    setCanvasSize(window, width, height);
}

// The grip of window ID dragged to a new size, as a desktop's frame is.
extern "C" EMSCRIPTEN_KEEPALIVE void zel_web_grip_moved(int id, int width, int height) {
    NativeWindow *window = web::windowById(id);
    if (!window || window->state != ZEL_WINDOW_NORMAL) return;
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != window->width || height != window->height) resizeCanvas(window, width, height);
}

void maximize(NativeWindow *window) {
    if (window) fillViewport(window, ZEL_WINDOW_MAXIMIZED);
}

// A page cannot minimize: the window stays as it is (a documented limit).
void iconify(NativeWindow *) {}

// Back from maximized; full screen is left by setFullscreen alone.
bool restore(NativeWindow *window, std::string &) {
    if (window && window->state == ZEL_WINDOW_MAXIMIZED) backToNormal(window);
    return true;
}

void setFullscreen(NativeWindow *window, bool on) {
    if (!window) return;
    if (on)
        fillViewport(window, ZEL_WINDOW_FULLSCREEN);
    else if (window->state == ZEL_WINDOW_FULLSCREEN)
        backToNormal(window);
}

bool setFullscreenOn(NativeWindow *window, int index) {
    if (!window || index != 0) return false;
    setFullscreen(window, true);
    return true;
}

void setTitle(NativeWindow *window, const char *title) {
    if (!window || !title) return;
    window->settings.title = title;
    zel_web_set_title(window->id, title);
}

// The page lays its windows out: a program neither places them nor reads
// their places.
void setClientPosition(NativeWindow *, int, int) {}
bool clientPosition(NativeWindow *, int &, int &) {
    return false;
}
bool placesWindows() {
    return false;
}

void setVisible(NativeWindow *window, bool visible) {
    if (!window || wantsHeadless()) return;
    window->visible = visible;
    zel_web_set_visible(window->id, visible ? 1 : 0);
}

// One monitor: the browser's viewport.
bool monitors(std::vector<Monitor> &list, std::string &) {
    Monitor viewport;
    viewport.width = viewport.workWidth = zel_web_viewport_width();
    viewport.height = viewport.workHeight = zel_web_viewport_height();
    viewport.contentScale = float(emscripten_get_device_pixel_ratio());
    viewport.name = "browser";
    list.push_back(viewport);
    return true;
}

// The viewport (less its scroll bars), in the window's client coordinates:
// menus stay inside what the page shows.
bool screenArea(NativeWindow *window, int &x, int &y, int &width, int &height) {
    if (!window) return false;
    x = -zel_web_canvas_view_left(window->id);
    y = -zel_web_canvas_view_top(window->id);
    width = zel_web_visible_width();
    height = zel_web_visible_height();
    return width > 0 && height > 0;
}

// The clipboard is clipboard.cpp's, the pop-ups popup.cpp's.

double realTimeMs() {
    return emscripten_get_now() - startMs;
}

int keyStateFromSystem(int keyStateCode) {
    return users > 0 ? web::keyState(keyStateCode) : -1;
}

// The pointing devices the browser reports (its media features, 2 for a
// fine pointer such as a mouse or a touchpad, 1 for a coarse one alone,
// such as a touch screen, 0 for none). A page cannot ask how many buttons
// a mouse has nor whether it has a wheel: a fine pointer is said to have
// the three buttons the library passes on and a wheel, whose events a
// touchpad gives too; a touch screen presses one. Synthetic input (a
// WebDriver's) is no device, as on X the XTEST devices are not.
EM_JS(int, zel_web_pointer_kind, (), {
    if (matchMedia('(any-pointer: fine)').matches) return 2;
    return matchMedia('(any-pointer: coarse)').matches ? 1 : 0;
});

MouseCaps mouseCapabilities() {
    MouseCaps caps;
    const int kind = zel_web_pointer_kind();
    caps.present = kind > 0;
    caps.wheel = kind == 2;
    caps.buttons = kind == 2 ? 3 : kind;
    return caps;
}

// Gamepads are gamepads.cpp's, dropped files file_drop.cpp's, downloads
// downloads.cpp's.

}  // namespace zel::platform
