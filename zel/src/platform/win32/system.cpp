// The window system's part on Windows (system.h). SDL's Windows driver does
// most of what the X11 part does by hand: it makes the OpenGL contexts
// through WGL, serves the clipboard, writes titles as wide strings, and
// places a window's client area at the position asked for (Windows keeps no
// layer below the others). What remains:
// keys held since before a window had the focus, the pop-up menus' close on
// a press in another program, the mouse from the system's metrics, the
// desktop's font resolution and the OpenGL driver kept loaded.
#include "../system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <bitset>
#include <cstring>

#include "../sdl/sdl_platform.h"

namespace zel::platform {

namespace system {
struct Context {};
}  // namespace system

namespace {

bool active = false;  // from prepareVideo to stop, on a display

// Key presses the program saw happen. Every key-down reaches SDL as a
// WM_KEYDOWN (WM_SYSKEYDOWN with Alt), which SDL hands on as a system event
// just before its key-down. The message's bit 30 says the key was down
// before it: the auto-repeat of a key pressed while the window had the
// focus, or of a key held since before the focus came, which SDL, having
// seen no press, takes for a fresh one. Keys are told apart by scan code
// and the extended bit, as left and right modifiers share a virtual key.
struct KeyWatch {
    std::bitset<512> seenDown;  // pressed while a window of ours had the focus
    bool pressRead = false;     // the event before was a WM_KEYDOWN ...
    bool pressUnseen = false;   // ... repeating a key held since before
};
KeyWatch keys;

// The last button message's window and client place, until SDL's button
// event for it is handled or the pointer moves.
struct ButtonPlace {
    HWND window = nullptr;
    int x = 0, y = 0;
};
ButtonPlace buttonPlace;

unsigned keyOf(LPARAM lParam) { return unsigned(lParam >> 16) & 0x1FF; }

}  // namespace

namespace system {

class Win32Part final : public SystemPart {
   public:
    SystemPart &partFor(const char *driver) override;
    bool prepareVideo(std::string &reason) override;
    void videoFailed() override;
    void videoStarted() override;
    void stop() override;
    void pinDriver() override;
    bool frameBufferServes(const GLRequest &request, std::string &reason) override;
    double desktopDpi() override;
    void systemEvent(const SDL_SysWMmsg &) override;
    bool takeKeyPressSeen(bool) override;
    bool takeButtonPlace(SDL_Window *, int &, int &) override;
    void popupMade(SDL_Window *) override;
    bool pointerInWindow(SDL_Window *, int &, int &) override;
    bool pressOutside(const SDL_SysWMmsg &, bool &, int &, int &, int &) override;
    MouseCaps mouseCapabilities() override;
};

SystemPart &win32Part() {
    static Win32Part part;
    return part;
}

// On Windows SDL has one driver, and this part starts it.
SystemPart &startingPart() {
    return win32Part();
}

SystemPart &Win32Part::partFor(const char *driver) {
    return driver && std::strcmp(driver, "windows") == 0 ? *this : defaultPart();
}

bool Win32Part::prepareVideo(std::string &) {
    active = true;
    return true;
}

void Win32Part::videoFailed() {
    active = false;
}

void Win32Part::videoStarted() {
    keys = KeyWatch();
    // The key messages and the program's loss of activation (see
    // pressOutside) come as system events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void Win32Part::stop() {
    active = false;
    keys = KeyWatch();
}

// SDL unloads opengl32.dll (and the driver behind it) with the last
// window; pinned, it stays for the life of the process, as on Linux.
void Win32Part::pinDriver() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"opengl32.dll", &module);
}

// SDL's WGL path falls back to the closest pixel format, with fewer samples
// or stencil bits or no sRGB, when the driver has none with what was asked:
// such a window is refused here, as the other window systems refuse it.
// (SDL keeps the sRGB capability of the format it chose.)
bool Win32Part::frameBufferServes(const GLRequest &request, std::string &reason) {
    int samples = 0, stencil = 0, srgb = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, &srgb);
    if (samples >= request.samples && stencil >= request.stencil && (srgb || !request.srgb))
        return true;
    reason = "the closest has " + std::to_string(samples) + " samples, " +
             std::to_string(stencil) + " stencil bits" + (srgb ? " and sRGB" : "");
    return false;
}

// The logical resolution the desktop's fonts are drawn at (96 unless the
// user scaled them).
double Win32Part::desktopDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 0;
}

void Win32Part::systemEvent(const SDL_SysWMmsg &message) {
    if (!active || message.subsystem != SDL_SYSWM_WINDOWS) return;
    const UINT kind = message.msg.win.msg;
    const LPARAM lParam = message.msg.win.lParam;
    switch (kind) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const unsigned key = keyOf(lParam);
        const bool repeated = (lParam >> 30) & 1;
        keys.pressRead = true;
        keys.pressUnseen = repeated && !keys.seenDown[key];
        if (!keys.pressUnseen) keys.seenDown[key] = true;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: keys.seenDown[keyOf(lParam)] = false; break;
    case WM_KILLFOCUS: keys.seenDown.reset(); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        // The client place, as signed 16-bit words (a captured pointer may
        // be left of or above the window).
        buttonPlace.window = message.msg.win.hwnd;
        buttonPlace.x = short(LOWORD(lParam));
        buttonPlace.y = short(HIWORD(lParam));
        break;
    case WM_MOUSEMOVE: buttonPlace.window = nullptr; break;
    default: break;
    }
}

bool Win32Part::takeKeyPressSeen(bool keyDown) {
    // SDL reports a key-down of its own, with no message before it, for a
    // modifier it finds held when the focus comes: no press either.
    const bool seen = !active || (keyDown && keys.pressRead && !keys.pressUnseen);
    keys.pressRead = false;
    return seen;
}

bool Win32Part::takeButtonPlace(SDL_Window *window, int &x, int &y) {
    const ButtonPlace place = buttonPlace;
    buttonPlace.window = nullptr;
    if (!place.window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS ||
        info.info.win.window != place.window)
        return false;
    x = place.x;
    y = place.y;
    return true;
}

// A pop-up never takes the activation, neither when it is shown nor when it
// is clicked, as a menu of the system's own: the program's window stays the
// active one, so that a press in another program takes the activation from
// the program, which closes the menu (pressOutside). The pointer needs no
// hold: a press in the program's own windows comes as usual.
void Win32Part::popupMade(SDL_Window *popup) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(popup, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
    HWND window = info.info.win.window;
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
}

bool Win32Part::pointerInWindow(SDL_Window *window, int &x, int &y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    POINT point;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS ||
        !GetCursorPos(&point) || !ScreenToClient(info.info.win.window, &point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

bool Win32Part::pressOutside(const SDL_SysWMmsg &message, bool &grabLost, int &button, int &screenX,
                             int &screenY) {
    grabLost = false;
    if (message.subsystem != SDL_SYSWM_WINDOWS) return false;
    if (message.msg.win.msg != WM_ACTIVATEAPP || message.msg.win.wParam) return false;
    // A press no window of the program can hold.
    button = 1;
    screenX = screenY = -0x10000;
    return true;
}

MouseCaps Win32Part::mouseCapabilities() {
    MouseCaps caps;
    caps.present = GetSystemMetrics(SM_MOUSEPRESENT) != 0;
    if (!caps.present) return caps;
    caps.buttons = GetSystemMetrics(SM_CMOUSEBUTTONS);
    caps.wheel = GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0;
    return caps;
}

}  // namespace system
}  // namespace zel::platform
