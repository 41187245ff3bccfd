// The window system's clipboard: served by the window system's part where
// it keeps one of its own (system.h; on X11 the CLIPBOARD selection), else
// through SDL.
#include <SDL.h>

#include <cstring>

#include "../system.h"
#include "sdl_platform.h"

namespace zel::platform::sdl {

namespace {

bool systemClipboardReachable() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

ClipboardResult setClipboardOnDisplay(const std::string &text, std::string &reason) {
    if (!systemClipboardReachable()) return ClipboardResult::Unreachable;
    if (system::ownsClipboard()) {
        if (!system::offerClipboard(text, reason)) return ClipboardResult::Failed;
        return system::clipboardOfferedNow() ? ClipboardResult::Done : ClipboardResult::Kept;
    }
    if (SDL_SetClipboardText(text.c_str()) == 0) return ClipboardResult::Done;
    reason = SDL_GetError();
    return ClipboardResult::Failed;
}

ClipboardResult clipboardOnDisplay(std::string &text, std::string &reason) {
    if (!systemClipboardReachable()) return ClipboardResult::Unreachable;
    if (system::ownsClipboard())
        return system::readClipboard(text, reason) ? ClipboardResult::Done : ClipboardResult::Failed;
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

}  // namespace zel::platform::sdl
