// The offscreen backend (ZEL_HEADLESS=1): windows with OpenGL contexts on
// SDL's offscreen driver, no screen, no pointer, no keyboard, no clipboard
// of the window system's. It is built on the SDL backend's windows, contexts
// and event pump, and plays out here what a desktop would do: maximize,
// full screen and restore change the window's size, a warp reports a
// motion, a capture is only recorded.
#pragma once

#include "../backend.h"

namespace zel::platform::offscreen {

const Backend &backend();

}  // namespace zel::platform::offscreen
