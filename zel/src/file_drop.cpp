// Files dropped on a window: each path delivered to the drop handler.
#include "platform/events.h"
#include "harness/sink.h"
#include "internal.h"

namespace zel {

void inputDrop(Window *window, const char *path) {
    if (!window || window->destroyed || !path || !*path) return;
    harness::recordDrop(window->id, path);
    Context *context = window->context;
    if (!ensureCreated(window) || !makeWindowCurrent(window) || !context->handlers.drop) return;
    if (harness::tracing())
        harness::traceLine("handler drop %d %s", window->id, harness::quotedWord(path).c_str());
    HandlerScope scope(context);
    context->handlers.drop(context->handle, window->id, path);
}

}  // namespace zel
