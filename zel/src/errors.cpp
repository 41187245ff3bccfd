// Error reports: each failure and ignored call keeps its line on standard
// error, and is also kept as its context's last failure (zelGetError) and
// handed to the context's error handler (zelErrorCallback).
#include "errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "api_entry.h"
#include "harness/sink.h"
#include "internal.h"
#include "utf8.h"

namespace zel {

namespace {

// Failures with no live context (zelInitContext's, an unknown context's, a
// foreign thread's): any thread may write or read them, under the lock.
std::mutex noContextLock;
ErrorRecord noContextError;

void keep(ErrorRecord &record, int32_t code, const char *message) noexcept {
    const size_t size = std::strlen(message);
    const size_t kept = utf8PrefixLength(message, size, ZEL_ERROR_MAX_MESSAGE);
    std::memcpy(record.message, message, kept);
    record.message[kept] = '\0';
    record.code = code;
}

// Copies a kept failure out and clears it; its code.
int32_t take(ErrorRecord &record, char *message, int32_t size) noexcept {
    const int32_t code = record.code;
    if (message && size > 0) {
        const size_t copied =
            code ? utf8PrefixLength(record.message, std::strlen(record.message), size_t(size) - 1)
                 : 0;
        std::memcpy(message, record.message, copied);
        message[copied] = '\0';
    }
    record = ErrorRecord();
    return code;
}

}  // namespace

const char *errorName(int32_t code) noexcept {
    switch (code) {
#define ZEL_ERROR_NAME(number, name, text) \
    case number: return "ZEL_ERROR_" #name;
        ZEL_ERROR_TABLE(ZEL_ERROR_NAME)
#undef ZEL_ERROR_NAME
    }
    return nullptr;
}

void reportForeignError(int32_t code, const char *message) noexcept {
    try {
        const std::lock_guard<std::mutex> lock(noContextLock);
        keep(noContextError, code, message);
    } catch (...) {
        // A lock that cannot be taken: the report is left out.
    }
    if (harness::tracingErrors())
        harness::traceLineFromAnyThread("error 0 %d %s", code, errorName(code));
}

void reportError(ZelContext handle, int32_t code, const char *message) noexcept {
    Context *context = handle ? contextForHandle(handle) : nullptr;
    if (!context) {
        reportForeignError(code, message);  // context 0: the same locked record
        return;
    }
    keep(context->lastError, code, message);
    if (harness::tracingErrors())
        harness::traceLineFromAnyThread("error %u %d %s", handle, code, errorName(code));
    // A failure inside the handler (a call it makes) is kept, but calls no
    // handler again: no handler runs inside itself.
    if (!context->handlers.error || context->reportingError) return;
    context->reportingError = true;
    // The handler counts as one: zelFreeContext refuses to run inside it.
    HandlerScope scope(context);
    context->handlers.error(handle, code, message);
    context->reportingError = false;
}

void sayError(ZelContext context, int32_t code, const char *format, ...) noexcept {
    char message[ZEL_ERROR_MAX_MESSAGE + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "zel: %s\n", message);
    reportError(context, code, message);
}

namespace {

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

// A call's own line, "FUNCTION KIND: WHY" (KIND " ignored", " failed" or
// nothing): on standard error when `said`, in the trace as `TRACED FUNCTION:
// WHY` unless `traced` is null, and reported.
void reportCall(ZelContext context, int32_t code, bool said, const char *traced,
                const char *function, const char *kind, const char *why) {
    if (said) std::fprintf(stderr, "zel: %s%s: %s\n", function, kind, why);
    if (traced && harness::tracing()) harness::traceLine("%s %s: %s", traced, function, why);
    char message[ZEL_ERROR_MAX_MESSAGE + 1];
    std::snprintf(message, sizeof message, "%s%s: %s", function, kind, why);
    reportError(context, code, message);
}

}  // namespace

void ignoredCall(ZelContext context, int32_t code, const char *function, const char *why) {
    reportCall(context, code, kDebugBuild, "ignored", function, " ignored", why);
}

void internalFailure(ZelContext context, const char *function, const char *why) noexcept {
    const int32_t code =
        std::strcmp(why, "not enough memory") == 0 ? ZEL_ERROR_OUT_OF_MEMORY : ZEL_ERROR_INTERNAL;
    reportCall(context, code, true, nullptr, function, " failed", why);
}

void cutValue(ZelContext context, const char *function, const char *what) {
    reportCall(context, ZEL_ERROR_VALUE_CUT, kDebugBuild, "cut", function, "", what);
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelGetError(ZelContext context, char *message, int32_t size) {
    // Context 0's failures may be read on any thread: they are under a lock.
    if (context == 0) {
        try {
            const std::lock_guard<std::mutex> lock(noContextLock);
            const int32_t code = take(noContextError, message, size < 0 ? 0 : size);
            harness::traceLineFromAnyThread("%s 0 %d = %d", __func__, size, code);
            return code;
        } catch (...) {
            if (message && size > 0) message[0] = '\0';
            return 0;
        }
    }
    return apiEntry(__func__, context, 0, [&](const Call &call) -> int32_t {
        Context *found = contextForHandle(context);
        if (!found) {
            // Said, but not kept: reading an unknown context's failure
            // leaves context 0's last failure for its own reader.
            call.trace("%u %d = %d", context, size, ZEL_ERROR_UNKNOWN_CONTEXT);
            char why[ZEL_ERROR_MAX_MESSAGE + 1];
            std::snprintf(why, sizeof why, "%s ignored: unknown context", call.function);
            if (harness::tracing())
                harness::traceLine("ignored %s: unknown context", call.function);
#ifndef NDEBUG
            std::fprintf(stderr, "zel: %s\n", why);
#endif
            ErrorRecord answer;
            keep(answer, ZEL_ERROR_UNKNOWN_CONTEXT, why);
            return take(answer, message, size < 0 ? 0 : size);
        }
        const int32_t code = take(found->lastError, message, size < 0 ? 0 : size);
        call.trace("%u %d = %d", context, size, code);
        return code;
    });
}

ZEL_REGISTRATION(zelErrorCallback, error, ZelErrorHandler)

}  // extern "C"
