// Pop-up menu windows in the browser: a 2D canvas of its own for each, fixed
// over the viewport above everything on the page, at its place over the
// parent's canvas, drawn from the panel's pixels with putImageData (no
// WebGL, so the program's context stays current and untouched). The pointer
// events a pop-up gets are the parent's, in its client coordinates
// (events.cpp); a press on a pop-up keeps the keyboard focus on the parent's
// canvas, where the menu's keys arrive as on the desktops.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <map>
#include <string>

#include "../../os/environment.h"
#include "web_platform.h"

namespace zel::platform {

struct PopupWindow {
    int id = 0;  // the page's element id: zel-popup-ID
    NativeWindow *parent = nullptr;
    std::string selector;  // "#zel-popup-ID"
};

namespace {

// Stacked above the windows laid over the page (maximized, full screen),
// each new pop-up above those before it (the later element of equal z).
EM_JS(void, zel_web_create_popup, (int id, int parentId, int x, int y, int width, int height), {
    var parent = document.getElementById('zel-canvas-' + parentId);
    var rect = parent ? parent.getBoundingClientRect() : {left : 0, top : 0};
    var popup = document.createElement('canvas');
    popup.id = 'zel-popup-' + id;
    popup.className = 'zel-popup';
    popup.width = width;
    popup.height = height;
    var style = popup.style;
    style.position = 'fixed';
    style.left = (Math.round(rect.left) + x) + 'px';
    style.top = (Math.round(rect.top) + y) + 'px';
    style.width = width + 'px';
    style.height = height + 'px';
    style.margin = '0';
    style.padding = '0';
    style.border = 'none';
    style.zIndex = '2147483000';
    style.cursor = 'default';
    popup.addEventListener(
        'contextmenu', function(e) { e.preventDefault(); });
    document.body.appendChild(popup);
});

EM_JS(void, zel_web_draw_popup, (int id, const unsigned char *rgba, int width, int height), {
    var popup = document.getElementById('zel-popup-' + id);
    if (!popup) return;
    var context = popup.getContext('2d');
    if (!context) return;
    var pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
});

EM_JS(void, zel_web_remove_popup, (int id), {
    var popup = document.getElementById('zel-popup-' + id);
    if (popup) popup.remove();
});

int nextPopupId = 1;
std::map<int, PopupWindow *> popups;

bool wantsHeadless() {
    const std::string value = os::environment("ZEL_HEADLESS");
    return !value.empty() && value != "0";
}

PopupWindow *popupOf(void *userData) {
    auto found = popups.find(int(reinterpret_cast<intptr_t>(userData)));
    return found == popups.end() ? nullptr : found->second;
}

EM_BOOL onPopupMouse(int type, const EmscriptenMouseEvent *e, void *userData) {
    PopupWindow *popup = popupOf(userData);
    if (!popup) return false;
    web::pointerFromPopup(type, popup->parent, e);
    // A press on the menu (its default prevented) neither takes the focus
    // from the parent's canvas nor starts a selection.
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL onPopupWheel(int, const EmscriptenWheelEvent *e, void *userData) {
    PopupWindow *popup = popupOf(userData);
    if (popup) web::wheelFromPopup(popup->parent, e);
    return true;  // the page does not scroll under a menu
}

void listenTo(PopupWindow *popup, bool on) {
    const char *target = popup->selector.c_str();
    void *data = on ? reinterpret_cast<void *>(intptr_t(popup->id)) : nullptr;
    emscripten_set_mousedown_callback(target, data, false, on ? onPopupMouse : nullptr);
    emscripten_set_mouseup_callback(target, data, false, on ? onPopupMouse : nullptr);
    emscripten_set_mousemove_callback(target, data, false, on ? onPopupMouse : nullptr);
    emscripten_set_wheel_callback(target, data, false, on ? onPopupWheel : nullptr);
}

// The window an outside press goes to: that of the first pop-up open (the
// ids grow, so the map's first).
void updateOutsideWindow() {
    web::setPopupParent(popups.empty() ? nullptr : popups.begin()->second->parent);
}

}  // namespace

// Headless on the web the windows are not shown, and a menu opens as it
// does headless on the desktops: without pop-ups.
bool popupsHaveWindows() {
    return !wantsHeadless();
}

PopupWindow *createPopup(NativeWindow *parent, int x, int y, int width, int height) {
    if (!parent || width < 1 || height < 1 || wantsHeadless()) return nullptr;
    auto *popup = new PopupWindow;
    popup->id = nextPopupId++;
    popup->parent = parent;
    popup->selector = "#zel-popup-" + std::to_string(popup->id);
    zel_web_create_popup(popup->id, parent->id, x, y, width, height);
    popups[popup->id] = popup;
    listenTo(popup, true);
    updateOutsideWindow();
    return popup;
}

void showPopup(PopupWindow *popup, const unsigned char *rgba, int width, int height) {
    if (!popup || !rgba || width < 1 || height < 1) return;
    zel_web_draw_popup(popup->id, rgba, width, height);
}

void destroyPopup(PopupWindow *popup) {
    if (!popup) return;
    listenTo(popup, false);
    zel_web_remove_popup(popup->id);
    popups.erase(popup->id);
    updateOutsideWindow();
    delete popup;
}

}  // namespace zel::platform
