// The one prologue of every exported call: the exception guard and the
// thread check (guardedCall), then a Call that knows the function's name
// from __func__, for its trace line, its context and window lookups and
// every line that says why it did nothing. No API name is typed twice.
#pragma once

#include <cstdarg>
#include <tuple>

#include "internal.h"

namespace zel {

// Another exported call's name in a message, written as its identifier.
#define ZEL_API_NAME(function) #function

class Call {
   public:
    Call(const char *name, ZelContext context) noexcept : function(name), handle(context) {}
    const char *const function;
    const ZelContext handle;  // the context its failures are reported for

    // The call's trace line: its name, then the arguments as `format` says
    // (none: the name alone).
    void trace() const;
    void trace(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    // The trace line of `format` followed by `more`, both for the arguments.
    void traceJoined(const char *format, const char *more, ...) const;

    // The context of `handle`, or null after saying the call is ignored.
    Context *context(ZelContext handle) const;
    // The same for a call that also needs `required`, with one reason for
    // either failing.
    Context *context(ZelContext handle, const void *required, const char *why) const;
    // The live window, or null after saying why the call is ignored.
    Window *window(ZelContext handle, int32_t id) const;

    // Says the call is ignored, and reports `code` (ZEL_ERROR_*).
    void ignored(int32_t code, const char *why) const { ignoredCall(handle, code, function, why); }
    void failed(const char *why) const noexcept { internalFailure(handle, function, why); }
    void cut(const char *what) const { cutValue(handle, function, what); }
};

// Every exported function is `return apiEntry(__func__, context, failure,
// [&](const Call &call) { ... });`: the body runs only on the contexts'
// thread, and an exception that escapes it becomes `failure` with one line
// on standard error, reported for `context`.
template <typename Result, typename Body>
Result apiEntry(const char *function, ZelContext context, Result failure, Body &&body) noexcept {
    return guardedCall(
        function, failure,
        [&]() -> Result {
            const Call call(function, context);
            return body(call);
        },
        context);
}

// The arguments a call's trace line shows after its context (and window):
// `more` is their printf format. Kept unformatted until a trace is written.
template <typename... Args>
struct Traced {
    const char *more;  // null: the call writes no trace line
    std::tuple<Args...> args;
};
template <typename... Args>
Traced<Args...> traced(const char *more, Args... args) {
    return {more, std::tuple<Args...>(args...)};
}
inline Traced<> traced() {
    return {"", {}};
}
inline Traced<> untraced() {
    return {nullptr, {}};
}

// A call on one context: trace line "NAME CONTEXT" and `shown`, then
// body(call, context) when the context lives.
template <typename Result, typename Body, typename... Args>
Result contextEntry(const char *function, Result failure, ZelContext handle,
                    const Traced<Args...> &shown, Body &&body) noexcept {
    return apiEntry(function, handle, failure, [&](const Call &call) -> Result {
        if (shown.more)
            std::apply([&](auto... args) { call.traceJoined("%u", shown.more, handle, args...); },
                       shown.args);
        Context *context = call.context(handle);
        return context ? body(call, context) : failure;
    });
}

// The same for a call that also needs `required` (a record or an address
// to fill): without it, or without the context, the call is ignored for
// the one reason `why`.
template <typename Result, typename Body, typename... Args>
Result contextEntry(const char *function, Result failure, ZelContext handle,
                    const Traced<Args...> &shown, const void *required, const char *why,
                    Body &&body) noexcept {
    return apiEntry(function, handle, failure, [&](const Call &call) -> Result {
        if (shown.more)
            std::apply([&](auto... args) { call.traceJoined("%u", shown.more, handle, args...); },
                       shown.args);
        Context *context = call.context(handle, required, why);
        return context ? body(call, context) : failure;
    });
}

// A call on one live window: trace line "NAME CONTEXT WINDOW" and `shown`,
// then body(call, window) when the window lives.
template <typename Result, typename Body, typename... Args>
Result windowEntry(const char *function, Result failure, ZelContext handle, int32_t windowId,
                   const Traced<Args...> &shown, Body &&body) noexcept {
    return apiEntry(function, handle, failure, [&](const Call &call) -> Result {
        if (shown.more)
            std::apply(
                [&](auto... args) {
                    call.traceJoined("%u %d", shown.more, handle, windowId, args...);
                },
                shown.args);
        Window *window = call.window(handle, windowId);
        return window ? body(call, window) : failure;
    });
}

}  // namespace zel

// An exported handler registration: the context keeps `handler` (null
// removes it) in its Handlers::field.
#define ZEL_REGISTRATION(function, field, type)                                                \
    int32_t function(ZelContext context, type handler) {                                       \
        return contextEntry(__func__, 0, context, traced(" %s", handler ? "handler" : "null"), \
                            [&](const Call &, Context *found) {                                \
                                found->handlers.field = handler;                               \
                                return 1;                                                      \
                            });                                                                \
    }
