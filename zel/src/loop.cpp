// The event loop: creation events owed, window-system events, timers, the
// script player and merged display calls, one handler at a time.
#include <algorithm>
#include <cmath>

#include "event_source.h"
#include "harness/player.h"
#include "api_entry.h"
#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {

// The ids of the context's windows: handlers may create and destroy windows,
// so the loop walks a snapshot and looks each one up again.
std::vector<int32_t> windowIds(Context *context) {
    std::vector<int32_t> ids;
    ids.reserve(context->windows.size());
    for (auto &entry : context->windows) ids.push_back(entry.first);
    return ids;
}

bool anyLoopRunning() {
    for (Context *context : liveContexts())
        if (context->inLoop || context->handlerDepth > 0) return true;
    return false;
}

// Fires every timer that is due; returns true when one fired.
bool fireDueTimers(Context *context) {
    if (context->timers.empty()) return false;  // no clock read in a turn without timers
    bool fired = false;
    double now = clockMs();
    const size_t dueCount =
        size_t(std::count_if(context->timers.begin(), context->timers.end(),
                             [now](const Timer &timer) { return timer.dueMs <= now; }));
    if (dueCount == 0) return false;
    // Handlers may add or replace timers, so fire from a snapshot of ids;
    // a few fit on the stack, so that a tick allocates nothing.
    int32_t fewIds[8];
    std::vector<int32_t> manyIds;
    if (dueCount > 8) manyIds.resize(dueCount);
    int32_t *due = dueCount > 8 ? manyIds.data() : fewIds;
    size_t taken = 0;
    for (const Timer &timer : context->timers)
        if (timer.dueMs <= now) due[taken++] = timer.id;
    for (size_t i = 0; i < taken; ++i) {
        const int32_t id = due[i];
        auto it = std::find_if(context->timers.begin(), context->timers.end(),
                               [id](const Timer &t) { return t.id == id; });
        if (it == context->timers.end() || it->dueMs > now) continue;
        ZelTimerHandler handler = it->handler;
        if (it->repeat) {
            // A timer that fell behind fires once and is rescheduled from the
            // present: ticks never pile up.
            it->dueMs += it->intervalMs;
            if (it->dueMs <= now) it->dueMs = now + it->intervalMs;
        } else {
            context->timers.erase(it);
        }
        harness::traceLine("handler timer %d", id);
        HandlerScope scope(context);
        handler(context->handle, id);
        fired = true;
        if (context->breakRequested) break;
    }
    return fired;
}

bool anyRedisplayPending(Context *context);

bool runDisplays(Context *context) {
    // Most timer turns draw nothing: they skip the snapshot of ids.
    if (!anyRedisplayPending(context)) return false;
    bool drew = false;
    for (int32_t id : windowIds(context)) {
        Window *window = windowForId(context, id);
        if (!window || !window->redisplayPending) continue;
        dispatchDisplay(window);
        drew = true;
        if (context->breakRequested) break;
    }
    return drew;
}

bool anyRedisplayPending(Context *context) {
    for (auto &entry : context->windows)
        if (!entry.second->destroyed && entry.second->redisplayPending) return true;
    return false;
}

// A window whose creation or new size the program has not been told of.
bool creationOrSizeOwed(const Window &window) {
    return !window.destroyed && (!window.createDelivered || window.width != window.reportedWidth ||
                                 window.height != window.reportedHeight);
}

bool deliverOwedCreations(Context *context) {
    // Most turns owe nothing: they skip the snapshot of ids and its allocation.
    if (std::none_of(context->windows.begin(), context->windows.end(),
                     [](const auto &entry) { return creationOrSizeOwed(*entry.second); }))
        return false;
    bool delivered = false;
    for (int32_t id : windowIds(context)) {
        Window *window = windowForId(context, id);
        if (!window) continue;
        if (!window->createDelivered) delivered = true;
        if (!ensureCreated(window)) continue;
        dispatchReshapeIfChanged(window);
        if (context->breakRequested) break;
    }
    return delivered;
}

// Milliseconds until the next timer is due, -1 without timers.
int msUntilNextTimer(Context *context) {
    if (context->timers.empty()) return -1;
    double next = context->timers.front().dueMs;
    for (const Timer &timer : context->timers) next = std::min(next, timer.dueMs);
    double wait = next - clockMs();
    return wait <= 0 ? 0 : static_cast<int>(std::ceil(wait));
}

// The idle handler, in a turn that had nothing else to do. Returns true
// when one was called.
bool callIdle(Context *context) {
    ZelIdleHandler idle = context->handlers.idle;
    if (!idle) return false;
    harness::traceLine("handler idle");
    harness::countIdleCall();
    HandlerScope scope(context);
    idle(context->handle);
    return true;
}

// Nothing waits to be done now: no redisplay owed, no timer due.
bool nothingOwed(Context *context) {
    return !anyRedisplayPending(context) && msUntilNextTimer(context) != 0;
}

}  // namespace

bool makeWindowCurrent(Window *window) {
    return window && !window->destroyed && platform::makeCurrent(window->native);
}

bool ensureCreated(Window *window) {
    if (!window || window->destroyed) return false;
    if (window->createDelivered) return true;
    window->createDelivered = true;
    Context *context = window->context;
    if (context->handlers.create && makeWindowCurrent(window)) {
        harness::traceLine("handler create %d 1", window->id);
        HandlerScope scope(context);
        context->handlers.create(context->handle, window->id, 1);
    }
    return !window->destroyed;
}

void dispatchReshapeIfChanged(Window *window) {
    if (!ensureCreated(window)) return;
    if (window->width == window->reportedWidth && window->height == window->reportedHeight)
        return;
    window->reportedWidth = window->width;
    window->reportedHeight = window->height;
    window->redisplayPending = true;
    window->damageOnly = false;
    Context *context = window->context;
    if (context->handlers.reshape && makeWindowCurrent(window)) {
        harness::traceLine("handler reshape %d %d %d", window->id, window->width,
                           window->height);
        HandlerScope scope(context);
        context->handlers.reshape(context->handle, window->id, window->width, window->height);
    }
}

void dispatchDisplay(Window *window) {
    if (!ensureCreated(window)) return;
    dispatchReshapeIfChanged(window);
    if (window->destroyed) return;
    window->redisplayPending = false;
    const bool repair = window->damageOnly;
    window->damageOnly = false;
    Context *context = window->context;
    if (context->handlers.display && makeWindowCurrent(window)) {
        harness::traceLine("handler display %d", window->id);
        HandlerScope scope(context);
        window->repairing = repair;
        context->handlers.display(context->handle, window->id);
        // Looked up again: the handler may have destroyed the window.
        if (Window *same = windowForId(context, window->id)) same->repairing = false;
    }
}

void requestClose(Window *window) {
    if (!ensureCreated(window)) return;
    Context *context = window->context;
    if (context->handlers.create && makeWindowCurrent(window)) {
        harness::traceLine("handler create %d 0", window->id);
        HandlerScope scope(context);
        context->handlers.create(context->handle, window->id, 0);
    }
}

namespace {

bool pollWindowSystem(Context *) { return platform::pollEvents(); }

// With an idle handler the loop polls; without, it sleeps.
void waitForWindowSystem(Context *context, bool) {
    if (!context->handlers.idle && !anyRedisplayPending(context))
        platform::waitEvents(msUntilNextTimer(context));
}

const EventSource windowSystem{nullptr, pollWindowSystem, waitForWindowSystem};

}  // namespace

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelMainLoop(ZelContext context) {
    return contextEntry(__func__, 0, context, traced(), [&](const Call &call, Context *found) {
        if (found->inLoop) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "the loop is already running");
            return 0;
        }
        // One loop at a time in the process: a loop of another context started
        // from a handler would deliver the running loop's events (the window
        // system's queue is shared) while that handler has not returned.
        if (anyLoopRunning()) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "the event loop of another context is running");
            return 0;
        }
        reapWindows(found);
        if (!anyLiveWindow(found)) {
            call.trace("returns 0: no window");
            return 0;
        }
        found->breakRequested = false;
        found->inLoop = true;
        // However the loop ends (an exception too: memory exhausted), the
        // context is out of it afterwards, usable and freeable.
        struct LoopScope {
            Context *context;
            ~LoopScope() {
                context->inLoop = false;
                context->breakRequested = false;
                reapWindows(context);
            }
        } scope{found};
        // In a scripted run the player owns the clock: the loop never sleeps.
        const EventSource *player = harness::scriptSource();
        const EventSource *const sources[] = {&windowSystem, player};
        const EventSource &clock = player ? *player : windowSystem;
        // A leading `frames N` counts the loop's first frame too.
        if (clock.start) clock.start(found);
        while (!found->breakRequested) {
            reapWindows(found);
            if (!anyLiveWindow(found)) break;
            bool busy = deliverOwedCreations(found);
            if (found->breakRequested) break;
            bool events = false;
            for (const EventSource *source : sources)
                if (source && source->poll) events = source->poll(found) || events;
            if (found->breakRequested) break;
            busy = fireDueTimers(found) || busy;
            if (found->breakRequested) break;
            busy = runDisplays(found) || busy;
            if (found->breakRequested) break;
            // An empty turn goes to the idle handler; what it asks for (a
            // redisplay, a timer) makes the turn no longer empty.
            bool idle = !busy && nothingOwed(found);
            if (idle && !events && callIdle(found)) {
                if (found->breakRequested) break;
                idle = nothingOwed(found);
            }
            // The last window may have gone in this turn (a close request
            // answered, a handler's own destroy, another client's): no
            // window system is bound to send an event that would end a
            // wait, so the loop ends before it.
            if (!anyLiveWindow(found)) break;
            clock.wait(found, idle);
        }
        call.trace("returns");
        return 1;
    });
}

int32_t zelBreakMainLoop(ZelContext context) {
    return contextEntry(__func__, 0, context, traced(), [&](const Call &call, Context *found) {
        if (!found->inLoop) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "the loop is not running");
            return 0;
        }
        found->breakRequested = true;
        return 1;
    });
}

int32_t zelTimerCallback(ZelContext context, int32_t intervalMs, int32_t timerId, int32_t repeat,
                         ZelTimerHandler handler) {
    return contextEntry(__func__, 0, context, traced(" %d %d %d %s", intervalMs, timerId, repeat,
                           handler ? "handler" : "null"), [&](const Call &, Context *found) {
        auto &timers = found->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [timerId](const Timer &t) { return t.id == timerId; }),
                     timers.end());
        if (!handler) return 1;  // a null handler stops the timer
        Timer timer;
        timer.id = timerId;
        timer.intervalMs = intervalMs < 1 ? 1 : intervalMs;
        timer.repeat = repeat != 0;
        timer.dueMs = clockMs() + timer.intervalMs;
        timer.handler = handler;
        timers.push_back(timer);
        return 1;
    });
}

}  // extern "C"
