// Contexts: the registry of live contexts, their creation and release, and
// the registration of the handlers they hold.
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "harness/sink.h"
#include "api_entry.h"
#include "errors.h"
#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {

std::map<ZelContext, std::unique_ptr<Context>> &registry() {
    static std::map<ZelContext, std::unique_ptr<Context>> contexts;
    return contexts;
}

// Handles are never reused, so a stale handle can never reach a newer context.
ZelContext nextHandle = 1;

// The thread the live contexts belong to, by a serial number of threads
// that is never reused (a thread id may be, once its thread has ended);
// 0 while none is admitted.
std::atomic<uint64_t> contextThread{0};
std::atomic<uint64_t> lastThreadSerial{0};
// Initial-exec: one read off the thread pointer, no call into the loader.
thread_local uint64_t threadSerial __attribute__((tls_model("initial-exec"))) = 0;
// The registry is empty: read at the end of every call, cheaper than the map.
bool noContextLives = true;

uint64_t thisThread() noexcept {
    if (threadSerial == 0)
        threadSerial = lastThreadSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    return threadSerial;
}

}  // namespace

ContextThreadEntry::ContextThreadEntry() noexcept {
    const uint64_t self = thisThread();
    uint64_t owner = contextThread.load(std::memory_order_acquire);
    admitted_ = owner == self || (owner == 0 && contextThread.compare_exchange_strong(
                                                    owner, self, std::memory_order_acq_rel,
                                                    std::memory_order_acquire));
}

ContextThreadEntry::~ContextThreadEntry() {
    // The last context is gone (or none was made): another thread may come.
    if (admitted_ && noContextLives) contextThread.store(0, std::memory_order_release);
}

bool ContextThreadEntry::admitted(const char *function) const noexcept {
    if (admitted_) return true;
    const char *why = "called on a thread other than the one that made the live contexts";
#ifndef NDEBUG
    std::fprintf(stderr, "zel: %s ignored: %s\n", function, why);
#endif
    harness::traceLineFromAnyThread("ignored %s: %s", function, why);
    char message[ZEL_ERROR_MAX_MESSAGE + 1];
    std::snprintf(message, sizeof message, "%s ignored: %s", function, why);
    reportForeignError(ZEL_ERROR_WRONG_THREAD, message);
    return false;
}

Context *contextForHandle(ZelContext handle) {
    auto found = registry().find(handle);
    return found == registry().end() ? nullptr : found->second.get();
}

Window *windowForId(Context *context, int32_t id) {
    if (!context) return nullptr;
    auto found = context->windows.find(id);
    if (found == context->windows.end() || found->second->destroyed) return nullptr;
    return found->second.get();
}

Window *windowForId(ZelContext handle, int32_t id) {
    return windowForId(contextForHandle(handle), id);
}

bool anyLiveWindow(const Context *context) {
    for (auto &entry : context->windows)
        if (!entry.second->destroyed) return true;
    return false;
}

std::vector<Context *> liveContexts() {
    std::vector<Context *> all;
    for (auto &entry : registry()) all.push_back(entry.second.get());
    return all;
}

void Call::trace() const {
    if (harness::tracing()) harness::traceLine("%s", function);
}

void Call::trace(const char *format, ...) const {
    if (!harness::tracing()) return;
    const std::string named = std::string(function) + " " + format;
    va_list args;
    va_start(args, format);
    harness::traceLineV(named.c_str(), args);
    va_end(args);
}

void Call::traceJoined(const char *format, const char *more, ...) const {
    if (!harness::tracing()) return;
    const std::string named = std::string(function) + " " + format + more;
    va_list args;
    va_start(args, more);
    harness::traceLineV(named.c_str(), args);
    va_end(args);
}

Context *Call::context(ZelContext handle, const void *required, const char *why) const {
    Context *found = contextForHandle(handle);
    if (found && required) return found;
    ignored(found ? ZEL_ERROR_NULL_ARGUMENT : ZEL_ERROR_UNKNOWN_CONTEXT, why);
    return nullptr;
}

Context *Call::context(ZelContext handle) const {
    Context *found = contextForHandle(handle);
    if (!found) ignored(ZEL_ERROR_UNKNOWN_CONTEXT, "unknown context");
    return found;
}

Window *Call::window(ZelContext handle, int32_t id) const {
    return liveWindow(function, handle, id);
}

double clockMs() {
    return harness::scripted() ? harness::virtualClockMs() : platform::realTimeMs();
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelInitContext(ZelContext *context) {
    return apiEntry(__func__, 0, 0, [&](const Call &call) {
        harness::startFromEnvironment();
        if (!context) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "null address");
            return 0;
        }
        call.trace();
        if (*context != 0) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "the context variable does not hold 0");
            return 0;
        }
        clockMs();  // the real clock counts from the first context
        // The registry takes the context before anything else changes: a
        // failed insertion leaves no handle behind.
        const ZelContext handle = nextHandle;
        auto created = std::make_unique<Context>();
        created->handle = handle;
        registry().emplace(handle, std::move(created));
        noContextLives = false;
        nextHandle++;
        *context = handle;
        return 1;
    });
}

int32_t zelFreeContext(ZelContext *context) {
    return apiEntry(__func__, context ? *context : 0, 0, [&](const Call &call) {
        if (!context) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "null address");
            return 0;
        }
        call.trace("%u", *context);
        Context *found = contextForHandle(*context);
        if (!found) {
            call.ignored(ZEL_ERROR_UNKNOWN_CONTEXT, "unknown or already freed context");
            return 0;
        }
        if (found->handlerDepth > 0 || found->inLoop) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "called from inside the context's event loop");
            return 0;
        }
        releaseMenus(found);
        // Fonts (with the text blocks of zelDrawBufferedFont) and image blocks
        // hold no GL objects, so they can go before or after the windows.
        releaseFonts(found);
        releaseImages(found);
        for (auto &entry : found->windows) {
            Window *window = entry.second.get();
            if (window->native) {
                platform::destroyWindow(window->native);
                window->native = nullptr;
                platform::release();
            }
        }
        if (found->holdsWindowSystem) platform::release();
        registry().erase(*context);
        noContextLives = registry().empty();
        *context = 0;
        return 1;
    });
}

ZEL_REGISTRATION(zelCreateCallback, create, ZelCreateHandler)
ZEL_REGISTRATION(zelDisplayCallback, display, ZelDisplayHandler)
ZEL_REGISTRATION(zelReshapeCallback, reshape, ZelReshapeHandler)
ZEL_REGISTRATION(zelMouseClickCallback, mouseClick, ZelMouseClickHandler)
ZEL_REGISTRATION(zelMouseDragCallback, mouseDrag, ZelMouseDragHandler)
ZEL_REGISTRATION(zelMouseMoveCallback, mouseMove, ZelMouseMoveHandler)
ZEL_REGISTRATION(zelKeyboardCallback, keyboard, ZelKeyboardHandler)
ZEL_REGISTRATION(zelSystemKeyboardCallback, systemKey, ZelSystemKeyHandler)
ZEL_REGISTRATION(zelFocusCallback, focus, ZelFocusHandler)
ZEL_REGISTRATION(zelEntryCallback, entry, ZelEntryHandler)
ZEL_REGISTRATION(zelTextCallback, text, ZelTextHandler)
ZEL_REGISTRATION(zelDropCallback, drop, ZelDropHandler)
ZEL_REGISTRATION(zelIdleCallback, idle, ZelIdleHandler)

}  // extern "C"
