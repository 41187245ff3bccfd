// Windows: creation from the window properties, destruction, buffer swaps,
// redisplay requests and the window-state commands.
#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "gl_format.h"
#include "harness/sink.h"
#include "api_entry.h"
#include "errors.h"
#include "internal.h"
#include "bounds.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "utf8.h"

namespace zel {

namespace {

// A client size taken into 1 to ZEL_WINDOW_MAX_SIDE a side, so that a wild
// size cannot exhaust memory; a cut is said.
void clampSize(const Call &call, int &width, int &height) {
    // The result lies in 1 to ZEL_WINDOW_MAX_SIDE, both ends included: 0 and -5 become 1, and a
    // side inside the range comes back as it was.
    auto clamp = [](int side) {
        return side < 1 ? 1 : (side > ZEL_WINDOW_MAX_SIDE ? ZEL_WINDOW_MAX_SIDE : side);
    };
    // A size already in range returns here, so a cut is reported only when at least one side
    // changes.
    if (clamp(width) == width && clamp(height) == height) return;
    char what[96];
    // The message is built while width and height still hold the size asked for; after the
    // assignments below it would show the cut size twice.
    std::snprintf(what, sizeof what, "the size %d x %d is cut to %d x %d", width, height,
                  clamp(width), clamp(height));
    width = clamp(width);
    height = clamp(height);
    call.cut(what);
}

// Opens one window and returns its id, or 0 after reporting the reason. The settings come by
// value, so the title and the cut size set here do not reach the context's own properties. A throw
// from the platform is passed on once the record and the hold on the window system are undone.
int32_t openWindow(const Call &call, Context *context, const char *title,
                   platform::WindowSettings config) {
    static bool reasonPrinted = false;
    std::string reason;
    const GLRequest &gl = config.gl;
    // The title is cut and repaired first, so the error messages and the trace below show the text
    // the window gets, not the caller's raw bytes.
    config.title = windowTitle(call.handle, call.function, title).text;
    // Major and minor are packed into one number to compare them in a single step: 2.1 becomes 201
    // and 4.0 becomes 400. A major of 0 means that no version was asked for, and then a core
    // profile passes this test.
    if (gl.core && gl.major > 0 && gl.major * 100 + gl.minor < kFirstCoreMajor * 100 + kFirstCoreMinor) {
        sayError(call.handle, ZEL_ERROR_WINDOW_NOT_OPENED,
                 "cannot open the window \"%s\": a core profile needs OpenGL %d.%d or "
                 "later (asked for %d.%d)",
                 shownName(config.title).c_str(), kFirstCoreMajor, kFirstCoreMinor, gl.major,
                 gl.minor);
        // Nothing has been acquired or recorded yet, so there is nothing to undo.
        return 0;
    }
    clampSize(call, config.width, config.height);
    // The record takes its place in the context before the window is made:
    // once the window exists, nothing that needs memory is left to fail.
    const int32_t id = context->nextWindowId;
    // The map owns the record through a unique_ptr, so this raw pointer stays good when other
    // windows are added, until the entry is erased. The platform is handed it before native is
    // set.
    Window *window = context->windows.emplace(id, std::make_unique<Window>()).first->second.get();
    window->id = id;
    window->context = context;
    // Kept outside the try block so that the handler below knows whether there is a hold to give
    // back.
    bool acquired = false;
    try {
        acquired = platform::acquire(reason);
        if (acquired) window->native = platform::createWindow(config, window, reason);
    } catch (...) {
        // A hold is released only if it was taken. Without the erase, a record with no native
        // window would stay in the context under an id the next window is going to use.
        if (acquired) platform::release();
        context->windows.erase(id);
        throw;
    }
    // A null native window covers two failures, told apart by acquired: the window system could
    // not be reached, or it was reached but made no window. The record goes in both cases, and
    // window must not be used after that.
    if (!window->native) {
        context->windows.erase(id);
        if (acquired) {
            sayError(call.handle, ZEL_ERROR_WINDOW_NOT_OPENED, "cannot open the window \"%s\": %s",
                     shownName(config.title).c_str(), reason.c_str());
            platform::release();
        } else {
            // Said once a run on standard error, reported every time.
            const std::string message = "cannot open a window: " + reason;
            // The flag is static, so it is shared by the windows of all contexts in the process.
            if (!reasonPrinted) std::fprintf(stderr, "zel: %s\n", message.c_str());
            reasonPrinted = true;
            reportError(call.handle, ZEL_ERROR_WINDOW_SYSTEM, message.c_str());
        }
        return 0;
    }
    // The id is used up only by a window that opened. If opening window 5 fails, the next attempt
    // gets 5 again.
    context->nextWindowId++;
    // The context takes one hold of its own beside the one taken for each window. destroyWindow
    // gives back the window's hold, so closing the context's last window does not bring the count
    // to zero.
    if (!context->holdsWindowSystem) {
        // Cannot fail: the window system is up, and only its count grows.
        std::string unused;
        context->holdsWindowSystem = platform::acquire(unused);
    }
    // The size is read back from the platform, since the window may not have got the size it asked
    // for. zelGetWindowSize answers from these fields.
    platform::clientSize(window->native, window->width, window->height);
    if (config.positioned) {
        window->keptX = config.x;
        window->keptY = config.y;
    }
    // The place the window was made at is no change to report.
    window->reportedX = window->keptX;
    // These values stand if the platform knows no position; otherwise the next call overwrites
    // them. inputWindowPosition compares with them and drops an event that only repeats this
    // place.
    window->reportedY = window->keptY;
    platform::clientPosition(window->native, window->reportedX, window->reportedY);
    // The word stays in the trace when no position was asked for, and also when one was asked for
    // but the platform does not let a program place its windows.
    char position[32] = "chosen";
    if (config.positioned && platform::placesWindows())
        std::snprintf(position, sizeof position, "%d %d", config.x, config.y);
    harness::traceLine(
        "window %d \"%s\" position %s size %d %d frame %s layer %s swap %d", window->id,
        config.title.c_str(), position, config.width, config.height,
        config.frame == platform::WindowFrame::Borderless
            ? "borderless"
            : (config.frame == platform::WindowFrame::Resizable ? "resizable" : "fixed"),
        config.layer == platform::WindowLayer::KeptBelow
            ? "below"
            : (config.layer == platform::WindowLayer::KeptAbove ? "above" : "normal"),
        config.swapInterval);
    // This asks about whichever OpenGL context is current, so it has to run while the new window's
    // context is the current one.
    window->coreProfile = currentContextIsCore();
    // The format is queried only when a trace is being written, which spares an ordinary run these
    // calls.
    if (harness::tracing()) {
        // The pixel format and context the window really got.
        ContextFormat format = currentContextFormat();
        harness::traceLine("format %d %dx%d rgba %d %d %d %d depth %d double %d stencil %d "
                           "samples %d srgb %d profile %s debug %d context %s gl %s",
                           id, window->width, window->height, format.red, format.green,
                           format.blue, format.alpha, format.depth, format.doubleBuffer ? 1 : 0,
                           format.stencil, format.samples, format.srgb ? 1 : 0,
                           format.core ? "core" : "compatibility", format.debug ? 1 : 0,
                           platform::contextPath(window->native), format.version.c_str());
    }
    return id;
}

// How far each window of a cascade opens right of and below the one before:
// enough to leave the earlier window's title bar in sight.
constexpr int kCascadeStep = 40;

// Gives the coordinate of the window at a given step of the cascade: from 100, index 3 gives 100 +
// 40 * 3 = 220. The sum is made in long long because the product alone can pass the range of int,
// and a place beyond INT32_MAX stays at INT32_MAX.
int cascaded(int start, int index) {
    long long place = (long long)start + (long long)kCascadeStep * index;
    return place > INT32_MAX ? INT32_MAX : (int)place;
}



}  // namespace

// Copies the title one character at a time into a bounded buffer, putting a replacement character
// for each byte that starts no valid UTF-8 sequence. A null title gives an empty one. The text
// member needs room for ZEL_WINDOW_MAX_TITLE bytes and the closing zero.
WindowTitle windowTitle(ZelContext context, const char *function, const char *title) {
    // The title goes to the window system in one request, and a title bar
    // shows far less than the bound.
    static const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
    WindowTitle kept;
    size_t used = 0, at = 0;
    const size_t size = title ? std::strlen(title) : 0;
    while (at < size) {
        // A length of 0 marks a malformed byte. Only that one byte is then skipped, so the
        // character after it is still read: three bad bytes in a row become three replacement
        // characters, 9 bytes in all.
        const size_t length = utf8CharacterLength(title + at, size - at);
        const size_t added = length ? length : sizeof kReplacement - 1;
        // Tested before the copy, so a character that does not fit whole is left out whole. As a
        // bad byte grows from 1 to 3, even a title shorter than the bound can be cut.
        if (used + added > ZEL_WINDOW_MAX_TITLE) break;
        std::memcpy(kept.text + used, length ? title + at : kReplacement, added);
        used += added;
        at += length ? length : 1;
    }
    kept.text[used] = '\0';
    // Only the break above leaves source bytes unread. The message counts bytes of the caller's
    // title in at, which differs from used once a byte has been replaced.
    if (at < size) {
        char what[96];
        std::snprintf(what, sizeof what, "the title of %zu bytes is cut to its first %zu", size, at);
        cutValue(context, function, what);
    }
    return kept;
}

// Turns a handle and an id into a window, reporting which of the two was wrong. After a null
// result the error is already reported, so the caller only has to return.
Window *liveWindow(const char *function, ZelContext context, int32_t id) {
    Context *found = contextForHandle(context);
    if (!found) {
        ignoredCall(context, ZEL_ERROR_UNKNOWN_CONTEXT, function, "unknown context");
        return nullptr;
    }
    Window *window = windowForId(found, id);
    if (!window) ignoredCall(context, ZEL_ERROR_UNKNOWN_WINDOW, function,
                             "unknown or destroyed window");
    return window;
}

// Inside a handler this removes nothing, so the records wait for a later call made when
// handlerDepth is back at 0. Pointers to the erased records are dead afterwards.
void reapWindows(Context *context) {
    for (auto it = context->windows.begin(); it != context->windows.end();) {
        // A destroyed window's record stays while a handler may still hold
        // it; its native window is already gone.
        if (it->second->destroyed && context->handlerDepth == 0)
            it = context->windows.erase(it);
        else
            ++it;
    }
}

// Takes down the native window at once, while the record may live on until reapWindows. The menu
// is closed while the native window still exists. The destroyed flag is set before the platform
// call, so a state or position event delivered during it is dropped by inputWindowState or
// inputWindowPosition.
void destroyWindow(Window *window) {
    closeMenuOf(window);
    window->destroyed = true;
    platform::destroyWindow(window->native);
    window->native = nullptr;
    window->lastFrame.clear();
    // clear alone keeps the capacity, and the record can outlive its native window, so the memory
    // of the last frame is handed back here.
    window->lastFrame.shrink_to_fit();
    // Gives back the hold openWindow took for this window, and only after the native window is
    // gone, since destroying it still needs the window system.
    platform::release();
    // When this runs, the record itself is freed, so neither this function nor its caller may
    // touch window afterwards.
    if (window->context->handlerDepth == 0 && !window->context->inLoop)
        reapWindows(window->context);
}

// Takes a state heard from the platform and passes a change on to the program's handler. A
// repeated state is dropped, so the handler hears each change once.
void inputWindowState(Window *window, int state) {
    if (!window || window->destroyed || window->state == state) return;
    // The creation event comes first, also when it is still owed.
    if (!ensureCreated(window)) return;
    // Stored even when no handler is registered, so one registered later hears the next change and
    // not this old one.
    window->state = state;
    Context *context = window->context;
    ZelWindowStateHandler handler = context->handlers.windowState;
    if (!handler || !makeWindowCurrent(window)) return;
    harness::traceLine("handler state %d %d", window->id, state);
    HandlerScope scope(context);
    // Nothing reads window after this call, because the handler is free to destroy it.
    handler(context->handle, window->id, state);
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelCreateWindowEx(ZelContext context, const char *title, int32_t x, int32_t y,
                          int32_t width, int32_t height) {
    return contextEntry(__func__, 0, context,
                        traced(" \"%s\" %d %d %d %d", title ? title : "", x, y, width, height),
                        [&](const Call &call, Context *found) {
        // A copy, so the place and size given here hold for this window only. The cascade index is
        // neither used nor moved.
        platform::WindowSettings config = found->properties;
        config.positioned = true;
        config.x = x;
        config.y = y;
        config.width = width;
        config.height = height;
        return openWindow(call, found, title, config);
    });
}

// Opens a window from the stored properties, each a step further along the cascade. With the
// position set to 100, 100, three calls ask for 100, 100, then 140, 140, then 180, 180.
int32_t zelCreateWindow(ZelContext context, const char *title) {
    return contextEntry(__func__, 0, context, traced(" \"%s\"", title ? title : ""),
                        [&](const Call &call, Context *found) {
        platform::WindowSettings config = found->properties;
        // Windows made one after another from one position cascade from it.
        config.x = cascaded(config.x, found->cascadeIndex);
        config.y = cascaded(config.y, found->cascadeIndex);
        int32_t id = openWindow(call, found, title, config);
        // A window that failed to open takes no step, so the cascade has no gap. The bound keeps
        // the signed counter from overflowing.
        if (id && config.positioned && found->cascadeIndex < INT32_MAX) found->cascadeIndex++;
        return id;
    });
}

// Changes the settings that later windows copy; windows already open keep theirs. A refused value
// returns 0 and leaves the properties as they were, while an oversized window size is cut and
// still returns 1.
int32_t zelInitWindowProperty(ZelContext context, uint32_t code, int32_t value1,
                              int32_t value2) {
    return contextEntry(__func__, 0, context, traced(" 0x%x %d %d", code, value1, value2),
                        [&](const Call &call, Context *found) {
        platform::WindowSettings &p = found->properties;
        switch (code) {
        case ZEL_PROPERTY_BORDERLESS: p.frame = platform::WindowFrame::Borderless; break;
        case ZEL_PROPERTY_RESIZABLE: p.frame = platform::WindowFrame::Resizable; break;
        case ZEL_PROPERTY_FIXED_SIZE: p.frame = platform::WindowFrame::Fixed; break;
        case ZEL_PROPERTY_LAYER_NORMAL: p.layer = platform::WindowLayer::Normal; break;
        case ZEL_PROPERTY_KEEP_BELOW: p.layer = platform::WindowLayer::KeptBelow; break;
        case ZEL_PROPERTY_KEEP_ABOVE: p.layer = platform::WindowLayer::KeptAbove; break;
        case ZEL_PROPERTY_VSYNC: p.swapInterval = value1 ? 1 : 0; break;
        case ZEL_PROPERTY_POSITION:
            p.positioned = true;
            p.x = value1;
            p.y = value2;
            // The cascade starts again, so the next window opens exactly at the new position.
            found->cascadeIndex = 0;
            break;
        case ZEL_PROPERTY_SIZE:
            p.width = value1;
            p.height = value2;
            // Cut here as well as in openWindow, so the notice comes when the size is set and not
            // again for each window made from it. A size of 0 x 200 is kept as 1 x 200.
            clampSize(call, p.width, p.height);
            break;
        case ZEL_PROPERTY_GL_VERSION:
            // 0.0 is allowed and withdraws an earlier request for a version, but 0.3 is refused,
            // as a minor number means nothing without a major one.
            if (value1 < 0 || value2 < 0 || (value1 == 0 && value2 != 0) || value1 > kMaxGLNumber ||
                value2 > kMaxGLNumber) {
                call.ignored(ZEL_ERROR_INVALID_VALUE, "not an OpenGL version");
                return 0;
            }
            p.gl.major = value1;
            p.gl.minor = value2;
            break;
        case ZEL_PROPERTY_GL_PROFILE:
            if (value1 != ZEL_GL_COMPATIBILITY_PROFILE && value1 != ZEL_GL_CORE_PROFILE) {
                call.ignored(ZEL_ERROR_INVALID_VALUE, "not an OpenGL profile");
                return 0;
            }
            // The profile is not compared with the version here, because the two can be set in
            // either order; openWindow checks the pair.
            p.gl.core = value1 == ZEL_GL_CORE_PROFILE;
            break;
        case ZEL_PROPERTY_GL_DEBUG: p.gl.debug = value1 != 0; break;
        // Both counts have the same range, so they share the check, and code then picks the
        // message and the field.
        case ZEL_PROPERTY_MULTISAMPLE:
        case ZEL_PROPERTY_STENCIL:
            if (value1 < 0 || value1 > kMaxGLNumber) {
                call.ignored(ZEL_ERROR_INVALID_VALUE, code == ZEL_PROPERTY_STENCIL
                                                         ? "not a number of stencil bits"
                                                         : "not a number of samples");
                return 0;
            }
            (code == ZEL_PROPERTY_STENCIL ? p.gl.stencil : p.gl.samples) = value1;
            break;
        case ZEL_PROPERTY_SRGB: p.gl.srgb = value1 != 0; break;
        default:
            call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown property code");
            return 0;
        }
        return 1;
    });
}

// Looks up an OpenGL function by name. The result is set to null before the checks, so a caller
// that ignores the return value finds null and not an old address.
int32_t zelGetProcAddress(ZelContext context, const char *name, ZelGLFunction *function) {
    return contextEntry(__func__, 0, context, traced(" \"%s\"", name ? name : ""),
                        function, "unknown context or null address",
                        [&](const Call &call, Context *) {
        *function = nullptr;
        if (!name) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "null name");
            return 0;
        }
        // The lookup needs a current context; on Windows the addresses it gives can even differ
        // from one context to another.
        if (!platform::current()) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "no window's OpenGL context is current");
            return 0;
        }
        *function = reinterpret_cast<ZelGLFunction>(platform::glFunction(name));
        // A name the platform does not find returns 0 without an error being reported here.
        return *function ? 1 : 0;
    });
}

int32_t zelDestroyWindow(ZelContext context, int32_t windowId) {
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &, Window *window) {
        // The record may be freed by this call, so the body returns a constant and does not look
        // at window again.
        destroyWindow(window);
        return 1;
    });
}

int32_t zelSwapWindowBuffers(ZelContext context, int32_t windowId) {
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &, Window *window) {
        if (!platform::makeCurrent(window->native)) return 0;
        // Has to come before the swap, since the contents of the back buffer are undefined after
        // it.
        harness::framePresenting(window);
        platform::swapBuffers(window->native);
        window->framesPresented++;
        return 1;
    });
}

// Only marks the window and returns without drawing, so several calls before the next redraw merge
// into one. Clearing damageOnly keeps the request from being taken for a repair of damage alone.
int32_t zelPostWindowRedisplay(ZelContext context, int32_t windowId) {
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &, Window *window) {
        window->redisplayPending = true;
        window->damageOnly = false;
        return 1;
    });
}

// Defines a command that runs one action on a live window and returns 1 whatever the action did,
// so it suits only calls with no result to pass on. The action is pasted into the lambda and can
// therefore name window. __func__ stands outside the lambda and so gives the command's own name.
#define ZEL_WINDOW_COMMAND(function, action)                           \
    int32_t function(ZelContext context, int32_t windowId) {           \
        return windowEntry(__func__, 0, context, windowId, traced(),   \
                           [&](const Call &, Window *window) {         \
                               action;                                 \
                               return 1;                               \
                           });                                         \
    }

ZEL_REGISTRATION(zelWindowStateCallback, windowState, ZelWindowStateHandler)

ZEL_WINDOW_COMMAND(zelMaximizeWindow, platform::maximize(window->native))
ZEL_WINDOW_COMMAND(zelIconifyWindow, platform::iconify(window->native))

int32_t zelRestoreWindow(ZelContext context, int32_t windowId) {
    // Written out in full because restoring can be refused: the platform's reason has to reach the
    // caller, which the macro has no way to do.
    return windowEntry(__func__, 0, context, windowId, traced(),
                       [&](const Call &call, Window *window) {
                           std::string reason;
                           if (platform::restore(window->native, reason)) return 1;
                           call.ignored(ZEL_ERROR_WINDOW_SYSTEM, reason.c_str());
                           return 0;
                       });
}

// The comma lies inside the inner parentheses, so the preprocessor still sees two macro arguments.
ZEL_WINDOW_COMMAND(zelFullscreenWindow, platform::setFullscreen(window->native, true))
ZEL_WINDOW_COMMAND(zelStandardWindow, platform::setFullscreen(window->native, false))

}  // extern "C"
