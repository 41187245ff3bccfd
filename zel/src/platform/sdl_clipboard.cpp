// The window system's clipboard through SDL (on X11 the CLIPBOARD
// selection, which SDL serves to other clients while the program runs).
#include <SDL.h>

#include "platform.h"

namespace zel::platform {

namespace {

// SDL's offscreen driver has no clipboard of its own; SDL would keep the
// text in its video device, which goes when the window system stops. The
// library's own clipboard (clipboard.cpp) outlives that.
bool systemClipboardReachable() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !headless(); }

}  // namespace

bool setSystemClipboard(const std::string &text) {
    return systemClipboardReachable() && SDL_SetClipboardText(text.c_str()) == 0;
}

bool systemClipboard(std::string &text) {
    if (!systemClipboardReachable()) return false;
    // SDL returns "" both for an empty clipboard and on failure, always a
    // string of its own to free.
    char *got = SDL_GetClipboardText();
    if (!got) return false;
    try {
        text = got;
    } catch (...) {
        SDL_free(got);
        throw;
    }
    SDL_free(got);
    return true;
}

}  // namespace zel::platform
