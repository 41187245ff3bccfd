// The backends behind the seam. Each fills one table of the calls in which
// window systems differ; platform.cpp picks the table when the window
// system starts (ZEL_HEADLESS=1: offscreen, otherwise SDL on the display)
// and forwards those calls of platform.h to it. The calls that are the same
// everywhere (the event pump, contexts, titles, gamepads, the clock) are the
// SDL backend's alone: the offscreen backend runs on SDL's offscreen driver
// and replaces only what a desktop would do there.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

namespace zel::platform {

struct Backend {
    // Starts SDL's video the backend's way; false with a one-line reason.
    bool (*start)(std::string &reason);
    NativeWindow *(*createWindow)(const WindowSettings &settings, Window *owner,
                                  std::string &reason);
    void (*destroyWindow)(NativeWindow *window);
    const char *(*contextPath)(NativeWindow *window);
    void (*swapBuffers)(NativeWindow *window);
    void (*setClientSize)(NativeWindow *window, int width, int height);
    void (*maximize)(NativeWindow *window);
    void (*iconify)(NativeWindow *window);
    bool (*restore)(NativeWindow *window, std::string &reason);
    void (*setFullscreen)(NativeWindow *window, bool on);
    bool (*setFullscreenOn)(NativeWindow *window, int index);
    void (*setClientPosition)(NativeWindow *window, int x, int y);
    bool (*clientPosition)(NativeWindow *window, int &x, int &y);
    void (*setVisible)(NativeWindow *window, bool visible);
    // Called with the window system started.
    bool (*monitors)(std::vector<Monitor> &list, std::string &reason);
    bool popupsHaveWindows;
    PopupWindow *(*createPopup)(NativeWindow *parent, int x, int y, int width, int height);
    bool (*screenArea)(NativeWindow *window, int &x, int &y, int &width, int &height);
    void (*waitEvents)(int timeoutMs);
    int (*keyStateFromSystem)(int keyStateCode);
    void (*setCursorShape)(NativeWindow *window, int shape);
    bool (*warpPointer)(NativeWindow *window, int x, int y);
    void (*capturePointer)(NativeWindow *window, bool on);
    ClipboardResult (*setSystemClipboard)(const std::string &text, std::string &reason);
    ClipboardResult (*systemClipboard)(std::string &text, std::string &reason);
    MouseCaps (*mouseCapabilities)();
    bool (*placesWindows)();
};

}  // namespace zel::platform
