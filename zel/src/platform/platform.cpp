// The seam: the backend is picked when the window system starts, and the
// calls in which backends differ go to its table (backend.h).
#include "../os/environment.h"
#include "backend.h"
#include "offscreen/offscreen_platform.h"
#include "sdl/sdl_platform.h"

namespace zel::platform {

namespace {

// Successful acquires not yet released. Above zero the window system runs; only acquire and
// release change the count.
int users = 0;
// Until a window system starts, and after it stops, the SDL backend
// answers (a clipboard or key-state question then finds nothing started).
const Backend *backend = &sdl::backend();

// An empty value or exactly "0" means the SDL backend; anything else, even "false" or "00", means
// offscreen.
bool wantsHeadless() {
    const std::string value = os::environment("ZEL_HEADLESS");
    return !value.empty() && value != "0";
}

}  // namespace

bool acquire(std::string &reason) {
    // Only the first user starts a backend. Later ones just raise the count and do not read the
    // environment again, so the table cannot change under windows that are already open.
    if (users > 0) {
        users++;
        return true;
    }
    const Backend *chosen = wantsHeadless() ? &offscreen::backend() : &sdl::backend();
    backend = chosen;
    // A failed start leaves the count at 0: the caller owes no release, and the next acquire
    // chooses and starts afresh.
    if (!chosen->start(reason)) return false;
    users = 1;
    return true;
}

void release() {
    if (users <= 0) return;
    // With two users the first release goes from 2 to 1 and stops nothing; the second reaches 0
    // and stops. One stop serves both backends because the offscreen one also starts its video
    // through the SDL backend.
    if (--users == 0) sdl::stop();
}

bool started() { return users > 0; }

NativeWindow *createWindow(const WindowSettings &settings, Window *owner, std::string &reason) {
    return backend->createWindow(settings, owner, reason);
}
void destroyWindow(NativeWindow *window) {
    if (window) backend->destroyWindow(window);
}
const char *contextPath(NativeWindow *window) {
    return window ? backend->contextPath(window) : "none";
}
void swapBuffers(NativeWindow *window) {
    if (window) backend->swapBuffers(window);
}
void setClientSize(NativeWindow *window, int width, int height) {
    // A size such as 0 x 480 is dropped whole, so the window keeps both its old dimensions.
    if (window && width >= 1 && height >= 1) backend->setClientSize(window, width, height);
}
void maximize(NativeWindow *window) {
    if (window) backend->maximize(window);
}
void iconify(NativeWindow *window) {
    if (window) backend->iconify(window);
}
bool restore(NativeWindow *window, std::string &reason) {
    // A null window counts as restored and leaves the reason untouched, unlike setFullscreenOn,
    // which answers false for one.
    return !window || backend->restore(window, reason);
}
void setFullscreen(NativeWindow *window, bool on) {
    if (window) backend->setFullscreen(window, on);
}
bool setFullscreenOn(NativeWindow *window, int index) {
    return window && backend->setFullscreenOn(window, index);
}
void setClientPosition(NativeWindow *window, int x, int y) {
    if (window) backend->setClientPosition(window, x, y);
}
bool clientPosition(NativeWindow *window, int &x, int &y) {
    return window && backend->clientPosition(window, x, y);
}
void setVisible(NativeWindow *window, bool visible) {
    if (window) backend->setVisible(window, visible);
}
bool monitors(std::vector<Monitor> &list, std::string &reason) {
    list.clear();
    // Holds a use of its own for the query: the count goes 1, 2, 1 when the system runs already,
    // and 0, 1, 0 when it must be started and stopped just for this.
    if (!acquire(reason)) return false;
    const bool listed = backend->monitors(list, reason);
    release();
    return listed;
}
bool popupsHaveWindows() { return backend->popupsHaveWindows; }
PopupWindow *createPopup(NativeWindow *parent, int x, int y, int width, int height) {
    if (!parent || width < 1 || height < 1) return nullptr;
    return backend->createPopup(parent, x, y, width, height);
}
bool screenArea(NativeWindow *window, int &x, int &y, int &width, int &height) {
    return window && backend->screenArea(window, x, y, width, height);
}
void waitEvents(int timeoutMs) {
    // Before a start this returns at once without sleeping, so a loop that relies on it for pacing
    // gets no pause.
    if (users > 0) backend->waitEvents(timeoutMs);
}
int keyStateFromSystem(int keyStateCode) {
    return users > 0 ? backend->keyStateFromSystem(keyStateCode) : -1;
}
void setCursorShape(NativeWindow *window, int shape) {
    if (window) backend->setCursorShape(window, shape);
}
bool warpPointer(NativeWindow *window, int x, int y) {
    return window && backend->warpPointer(window, x, y);
}
void capturePointer(NativeWindow *window, bool on) {
    if (window) backend->capturePointer(window, on);
}
ClipboardResult setSystemClipboard(const std::string &text, std::string &reason) {
    // No check of the count here: the current table answers even when nothing is started.
    return backend->setSystemClipboard(text, reason);
}
ClipboardResult systemClipboard(std::string &text, std::string &reason) {
    return backend->systemClipboard(text, reason);
}
MouseCaps mouseCapabilities() { return backend->mouseCapabilities(); }
bool placesWindows() {
    return backend->placesWindows();
}
// A desktop's saved file is on its disk already.
void offerSavedFile(const char *) {}

}  // namespace zel::platform
