// The window system's part on X11 (system.h): the library's GLX contexts,
// its X event watch, the window manager's states, the pop-ups' pointer grab
// and the CLIPBOARD owner, on the X connection SDL opened and on
// connections of the library's own (x11_platform.h).
#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "../../os/environment.h"
#include "../sdl/sdl_platform.h"
#include "../system.h"
#include "x11_platform.h"

// Last: the X11 headers define short names (Below, None, ...) as macros.
#include <SDL_syswm.h>

namespace zel::platform {

namespace system {
struct Context {
    glx::Context *glx = nullptr;
};
}  // namespace system

namespace {

bool active = false;    // from prepareVideo to stop, on a display
bool x11Video = false;  // SDL's video driver is x11
bool useGlx = false;    // windows get GLX contexts made by the library
// The X connection SDL draws and reads events through, once a window is open
// on X11; null before, and on other window systems.
Display *xDisplay = nullptr;

// The X connection and window behind an SDL window; false on other window
// systems.
bool x11WindowOf(SDL_Window *window, Display *&display, ::Window &xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

const char *layerState(WindowLayer layer) {
    return layer == WindowLayer::KeptBelow   ? "_NET_WM_STATE_BELOW"
           : layer == WindowLayer::KeptAbove ? "_NET_WM_STATE_ABOVE"
                                             : nullptr;
}

}  // namespace

namespace system {

class X11Part final : public SystemPart {
   public:
    SystemPart &partFor(const char *driver) override;
    bool prepareVideo(std::string &reason) override;
    void videoFailed() override;
    void videoStarted() override;
    void stop() override;
    const char *contextPath(const NativeWindow *native) override;
    bool ownsContexts() override;
    bool beforeWindow(const GLRequest &request, std::string &reason) override;
    void afterWindowAttempt() override;
    bool retryWindow() override;
    void writeTitle(SDL_Window *window, const char *title) override;
    void pinDriver() override;
    bool frameBufferServes(const GLRequest &request, std::string &reason) override;
    Context *createContext(NativeWindow *native, const GLRequest &request, int swapInterval,
                           std::string &reason) override;
    void *contextFunction(const char *) override;
    void destroyContext(Context *) override;
    bool makeCurrent(Context *) override;
    bool isCurrent(const Context *) override;
    void swap(Context *) override;
    void windowMade(NativeWindow *) override;
    void windowUnmade(NativeWindow *) override;
    void beforeDestroy(NativeWindow *) override;
    void afterDestroy(NativeWindow *) override;
    void beforeFirstShow(NativeWindow *) override;
    void showWindow(NativeWindow *native) override;
    bool moveClientArea(NativeWindow *, int, int) override;
    double desktopDpi() override;
    void systemEvent(const SDL_SysWMmsg &) override;
    bool takeKeyPressSeen(bool) override;
    bool takeButtonPlace(SDL_Window *, int &, int &) override;
    NativeWindow *takeGoneWindow() override;
    bool waitsItself() override;
    bool waitForEvents(int) override;
    bool eventsQueued() override;
    void popupMade(SDL_Window *) override;
    void grabPointer(NativeWindow *) override;
    void ungrabPointer() override;
    bool pressOutside(const SDL_SysWMmsg &, bool &, int &, int &, int &) override;
    bool pointerInWindow(SDL_Window *, int &, int &) override;
    bool ownsClipboard() override;
    bool offerClipboard(const std::string &text, std::string &reason) override;
    bool readClipboard(std::string &text, std::string &reason) override;
    MouseCaps mouseCapabilities() override;
};

SystemPart &x11Part() {
    static X11Part part;
    return part;
}

// On Linux the X11 part starts SDL's video: it names x11 or wayland to SDL
// (prepareVideo), and the part of the driver SDL started takes over.
SystemPart &startingPart() {
    return x11Part();
}

SystemPart &X11Part::partFor(const char *driver) {
    if (!driver) return defaultPart();
    if (std::strcmp(driver, "x11") == 0) return *this;
    if (std::strcmp(driver, "wayland") == 0) return waylandPart();
    return defaultPart();
}

bool X11Part::prepareVideo(std::string &reason) {
    const std::string display = os::environment("DISPLAY");
    const std::string wayland = os::environment("WAYLAND_DISPLAY");
    const std::string driver = os::environment("SDL_VIDEODRIVER");
    if (display.empty() && wayland.empty() && driver.empty()) {
        // Nothing to connect to: say so plainly instead of letting every
        // video driver try (and print its own complaints).
        reason = "no display could be opened (DISPLAY is not set); "
                 "run with ZEL_HEADLESS=1 to draw offscreen";
        return false;
    }
    // Only ZEL_HEADLESS gives offscreen windows: the drivers SDL may try are
    // named, so that a display that cannot be reached is a failure, not a
    // fall back to invisible windows. With no Wayland display named, SDL is
    // kept from trying Wayland (whose client library would print a line of
    // its own on X11). A desktop that offers both (a Wayland session with
    // its X server beside it) gets X11, as SDL's own order has it: Wayland
    // is taken only when the X server cannot be reached. SDL_VIDEODRIVER in
    // the environment still decides. The probe's connection is held until
    // SDL has its own (videoStarted or videoFailed), so that the first
    // window costs no second connection.
    bool x11 = !display.empty();
    if (driver.empty()) {
        const bool onWayland = !wayland.empty();
        if (x11 && !x11::reachable(display.c_str(), reason)) {
            x11::dropProbe();
            if (!onWayland) return false;
            reason.clear();
            x11 = false;  // no GLX set-up for a Wayland start
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    } else if (driver == "x11" && x11 && !x11::reachable(display.c_str(), reason)) {
        x11::dropProbe();
        return false;
    }
    // When SDL makes the OpenGL contexts on X11 (ZEL_GL=sdl, or no usable
    // GLX of the library's own), it makes them through EGL: SDL's GLX set-up
    // makes and throws away a context of its own before the window's, a
    // third of the start-up with Mesa. A machine without a working EGL falls
    // back to SDL's GLX (retryWindow). SDL_VIDEO_X11_FORCE_EGL in the
    // environment still decides.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // On X11 the library makes the OpenGL contexts itself, through GLX
    // (x11_platform.h); its set-up runs while SDL starts.
    useGlx = x11;
    if (useGlx) glx::beginStart();
    active = true;
    return true;
}

void X11Part::videoFailed() {
    if (useGlx) glx::stop();
    useGlx = active = false;
    x11::dropProbe();
}

void X11Part::videoStarted() {
    const char *video = SDL_GetCurrentVideoDriver();
    x11Video = video && std::strcmp(video, "x11") == 0;
    if (useGlx) {
        useGlx = glx::finishStart() && x11Video;
        if (!useGlx) glx::stop();
    }
    x11::dropProbe();
    // On X11 every X event also comes as a system event: for the key
    // presses (the key watch), for the DestroyNotify SDL reports nothing of,
    // and for the pop-up menus, which watch the pointer.
    x11::startKeyWatch(x11Video);
    if (x11Video) {
        x11::installErrorHandlers();
        x11::noteGlxErrorBase(useGlx ? glx::errorBase() : -1);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

void X11Part::stop() {
    if (!active) return;
    x11::startKeyWatch(false);
    xDisplay = nullptr;
    if (useGlx) glx::stop();
    useGlx = x11Video = active = false;
    x11::stopClipboard();  // before its connections' errors lose their handler
    x11::removeErrorHandlers();
}

const char *X11Part::contextPath(const NativeWindow *native) {
    if (native->context) return "glx";
    if (!xDisplay) return "sdl";
    return SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? "sdl-egl" : "sdl-glx";
}

bool X11Part::ownsContexts() {
    return useGlx;
}

bool X11Part::beforeWindow(const GLRequest &request, std::string &reason) {
    if (!useGlx) return true;
    // The window is made on the visual GLX chose for its frame buffer;
    // pop-ups keep SDL's own.
    const unsigned long visual = glx::visualFor(request, reason);
    if (!visual) return false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
    return true;
}

void X11Part::afterWindowAttempt() {
    if (useGlx) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
}

bool X11Part::retryWindow() {
    // No usable EGL: the same window through GLX.
    if (useGlx || !x11Video || !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE))
        return false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    return true;
}

void X11Part::writeTitle(SDL_Window *window, const char *title) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (x11WindowOf(window, display, xWindow)) x11::writeTitle(display, xWindow, title);
}

// The OpenGL driver stays loaded for the life of the process once a window
// has been made. SDL would unload it with the last window; keeping it makes
// a later window quick to open, and lets leak checkers (ASan, Valgrind) name
// the library behind memory the driver keeps on purpose, so that it can be
// suppressed by library. The offscreen backend's windows pin it too.
void X11Part::pinDriver() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    const char *libraries[] = {"libGL.so.1", "libGLX.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                               "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char *library : libraries)
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE | RTLD_NOLOAD);
}

// SDL's EGL and GLX paths make no window whose frame buffer falls short.
bool X11Part::frameBufferServes(const GLRequest &, std::string &) {
    return true;
}

Context *X11Part::createContext(NativeWindow *native, const GLRequest &request, int swapInterval,
                                std::string &reason) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (!x11WindowOf(native->window, display, xWindow)) {
        reason = "the window is not an X11 window";
        return nullptr;
    }
    glx::Context *made = glx::create(xWindow, request, swapInterval, reason);
    if (!made) return nullptr;
    return new Context{made};
}

void *X11Part::contextFunction(const char *name) {
    return reinterpret_cast<void *>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)));
}

void X11Part::destroyContext(Context *context) {
    if (!context) return;
    glx::destroy(context->glx);
    delete context;
}

bool X11Part::makeCurrent(Context *context) {
    return glx::makeCurrent(context ? context->glx : nullptr);
}
bool X11Part::isCurrent(const Context *context) {
    return context && glx::isCurrent(context->glx);
}
void X11Part::swap(Context *context) {
    if (context) glx::swap(context->glx);
}

void X11Part::windowMade(NativeWindow *native) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (!active || !x11WindowOf(native->window, display, xWindow)) return;
    if (!xDisplay) {
        xDisplay = display;
        x11::noteEventDisplay(xDisplay);
    }
    native->systemWindow = xWindow;
    x11::watchWindow(native, xWindow);
}

void X11Part::windowUnmade(NativeWindow *native) {
    if (native->systemWindow) x11::forgetWindow(native->systemWindow);
}

void X11Part::beforeDestroy(NativeWindow *native) {
    if (native->systemWindow && xDisplay) x11::prepareDestroy(xDisplay, native->systemWindow);
}

void X11Part::afterDestroy(NativeWindow *native) {
    if (!native->systemWindow || !xDisplay) return;
    // The errors the destruction causes (all of them, when another client
    // destroyed the window first) arrive here, while the window is still
    // known; SDL would otherwise meet them with Xlib's default handler when
    // it closes the connection.
    x11::sync(xDisplay);
    x11::forgetWindow(native->systemWindow);
}

void X11Part::beforeFirstShow(NativeWindow *native) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (!x11WindowOf(native->window, display, xWindow)) return;
    // SDL has a flag for the layer above other windows but none for the
    // layer below; other window systems keep the normal layer.
    if (native->settings.layer == WindowLayer::KeptBelow)
        x11::markLayer(display, xWindow, "_NET_WM_STATE_BELOW");
    if (native->settings.positioned) x11::placeClientArea(display, xWindow);
}

// A window manager forgets a window's states when the window is hidden
// (withdrawn), the layer among them, and reads them again when it is shown:
// a window kept below or above is marked again before it is mapped.
void X11Part::showWindow(NativeWindow *native) {
    const char *layer = layerState(native->settings.layer);
    const bool hidden = SDL_GetWindowFlags(native->window) & SDL_WINDOW_HIDDEN;
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (!hidden || !layer || !x11WindowOf(native->window, display, xWindow)) {
        SDL_ShowWindow(native->window);
        return;
    }
    x11::markLayer(display, xWindow, layer);
    SDL_ShowWindow(native->window);
    x11::requestState(display, xWindow, layer);
}

bool X11Part::moveClientArea(NativeWindow *native, int x, int y) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (!x11WindowOf(native->window, display, xWindow)) return false;
    // The window has StaticGravity (it was placed so when made), and the
    // window manager puts its client area where it is moved. SDL's own move
    // subtracts the frame first, as for a window whose frame goes at the
    // position asked for. The ConfigureNotify that follows tells SDL the
    // new place.
    x11::moveClientArea(display, xWindow, x, y);
    return true;
}

// Xft.dpi is read on a connection of its own, so that it works before any
// window is open and sees the database as it is now.
double X11Part::desktopDpi() {
    return x11Video ? x11::xftDpi() : 0;
}

void X11Part::systemEvent(const SDL_SysWMmsg &message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    x11::noteEvent(&message.msg.x11.event);
    x11::watchKeyEvent(&message.msg.x11.event);
    if (xDisplay) x11::followPlace(xDisplay, &message.msg.x11.event);
}

bool X11Part::takeKeyPressSeen(bool keyDown) {
    return x11::takeKeyPressSeen(keyDown);
}

// SDL moves the pointer to an X button event's own place first.
bool X11Part::takeButtonPlace(SDL_Window *, int &, int &) {
    return false;
}

NativeWindow *X11Part::takeGoneWindow() {
    return x11::takeGoneWindow();
}

// On X11 the loop waits on the X connection itself; the next turn polls.
// SDL's own wait wakes up by sending a message to the newest window over a
// second connection; when the program destroys that window just after (a
// close request does exactly that), a busy server may take the destroy
// first and answer the message with BadWindow, an error that ends the
// process with status 1 when SDL closes that connection at exit. Polling
// sends no such message.
bool X11Part::waitsItself() {
    return xDisplay != nullptr;
}
bool X11Part::waitForEvents(int timeoutMs) {
    return xDisplay && x11::waitOnConnection(xDisplay, timeoutMs);
}
bool X11Part::eventsQueued() {
    return xDisplay && x11::eventsQueued(xDisplay);
}

void X11Part::popupMade(SDL_Window *) {}  // SDL marks it a pop-up menu for the window manager

void X11Part::grabPointer(NativeWindow *parent) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (parent && x11WindowOf(parent->window, display, xWindow)) x11::grabPointer(display);
}

void X11Part::ungrabPointer() {
    x11::ungrabPointer();
}

bool X11Part::pressOutside(const SDL_SysWMmsg &message, bool &grabLost, int &button, int &screenX,
                           int &screenY) {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    return x11::grabEvent(&message.msg.x11.event, grabLost, button, screenX, screenY);
}

bool X11Part::pointerInWindow(SDL_Window *window, int &x, int &y) {
    Display *display = nullptr;
    ::Window xWindow = 0, root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    if (!x11WindowOf(window, display, xWindow) ||
        !XQueryPointer(display, xWindow, &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &buttons))
        return false;
    x = windowX;
    y = windowY;
    return true;
}

bool X11Part::ownsClipboard() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}
bool X11Part::offerClipboard(const std::string &text, std::string &reason) {
    return x11::offerClipboard(text, reason);
}
bool X11Part::readClipboard(std::string &text, std::string &reason) {
    return x11::readClipboard(text, reason);
}

MouseCaps X11Part::mouseCapabilities() {
    return x11::mouseCapabilities();
}

}  // namespace system
}  // namespace zel::platform
