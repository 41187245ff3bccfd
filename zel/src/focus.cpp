// Focus and pointer entry: the window system's and the script's reports
// turned into one handler call per change.
#include "platform/events.h"
#include "harness/sink.h"
#include "internal.h"

namespace zel {

namespace {

// Reports a change of one of a window's two states to its handler; the
// state a window is already in is not reported again.
template <typename Handler>
void reportChange(Window *window, bool &state, bool now, Handler handler, const char *kind,
                  void (*record)(int window, bool now)) {
    if (!window || window->destroyed || state == now) return;
    record(window->id, now);
    // The creation event comes first, also when it is still owed.
    if (!ensureCreated(window)) return;
    state = now;
    if (!handler || !makeWindowCurrent(window)) return;
    Context *context = window->context;
    harness::traceLine("handler %s %d %d", kind, window->id, now ? 1 : 0);
    HandlerScope scope(context);
    handler(context->handle, window->id, now ? 1 : 0);
}

}  // namespace

void inputWindowFocus(Window *window, bool gained) {
    if (!window) return;
    reportChange(window, window->focused, gained, window->context->handlers.focus, "focus",
                 harness::recordWindowFocus);
}

void inputPointerEntry(Window *window, bool entered) {
    if (!window) return;
    reportChange(window, window->pointerInside, entered, window->context->handlers.entry,
                 "entry", harness::recordPointerEntry);
}

}  // namespace zel
