// Typed text: the window system's (or the script's) UTF-8 text delivered to
// the text handler, beside the keyboard handler's Latin-1 keys.
#include "platform/events.h"
#include "harness/sink.h"
#include "internal.h"

namespace zel {

void inputText(Window *window, const char *text) {
    if (!window || window->destroyed || !text || !*text) return;
    harness::recordText(window->id, text);
    // The open pop-up menu takes the keyboard, and so the text it types.
    Context *context = window->context;
    if (menuIsOpen(context)) return;
    if (!ensureCreated(window) || !makeWindowCurrent(window) || !context->handlers.text) return;
    if (harness::tracing())
        harness::traceLine("handler text %d %s", window->id, harness::quotedWord(text).c_str());
    HandlerScope scope(context);
    context->handlers.text(context->handle, window->id, text);
}

}  // namespace zel
