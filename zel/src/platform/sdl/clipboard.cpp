// The window system's clipboard: on X11 the CLIPBOARD selection, served by
// the library (x11_clipboard.h); on other drivers through SDL.
#include <SDL.h>

#include <cstring>

#include "../platform.h"
#include "../x11/x11_platform.h"

namespace zel::platform {

namespace {

// SDL's offscreen driver has no clipboard of its own; SDL would keep the
// text in its video device, which goes when the window system stops. The
// library's own clipboard (clipboard.cpp) outlives that.
bool systemClipboardReachable() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !headless();
}

bool onX11() {
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

}  // namespace

ClipboardResult setSystemClipboard(const std::string &text, std::string &reason) {
    if (!systemClipboardReachable()) return ClipboardResult::Unreachable;
    if (onX11())
        return x11::offerClipboard(text, reason) ? ClipboardResult::Done : ClipboardResult::Failed;
    if (SDL_SetClipboardText(text.c_str()) == 0) return ClipboardResult::Done;
    reason = SDL_GetError();
    return ClipboardResult::Failed;
}

ClipboardResult systemClipboard(std::string &text, std::string &reason) {
    if (!systemClipboardReachable()) return ClipboardResult::Unreachable;
    if (onX11())
        return x11::readClipboard(text, reason) ? ClipboardResult::Done : ClipboardResult::Failed;
    // SDL returns "" both for an empty clipboard and on failure, always a
    // string of its own to free.
    char *got = SDL_GetClipboardText();
    if (!got) {
        reason = SDL_GetError();
        return ClipboardResult::Failed;
    }
    try {
        text = got;
    } catch (...) {
        SDL_free(got);
        throw;
    }
    SDL_free(got);
    return ClipboardResult::Done;
}

}  // namespace zel::platform
