// The library's error codes, in one table: code, name (ZEL_ERROR_ + NAME in
// zel.h) and what it means. A report carries the code and the whole line
// said on standard error (without "zel: "); the table's text is the code's
// meaning, as zel.h and docs/library.md list it (the docs test compares).
#pragma once

#include <cstdint>

#include "zel.h"

#define ZEL_ERROR_TABLE(X)                                                                       \
    X(1, UNKNOWN_CONTEXT, "the context is not a live one")                                      \
    X(2, UNKNOWN_WINDOW, "the window id is not one of a live window of the context")            \
    X(3, NULL_ARGUMENT, "a record, address, text or path the call needs is null")               \
    X(4, INVALID_VALUE, "an argument lies outside the values the call takes")                   \
    X(5, WRONG_STATE, "the call does not fit what the context is doing now")                    \
    X(6, WRONG_THREAD, "called on a thread other than the one that made the live contexts")     \
    X(7, VALUE_CUT, "a value was cut to one of the library's bounds")                           \
    X(8, OUT_OF_MEMORY, "the library ran out of memory")                                        \
    X(9, INTERNAL, "the library failed inside")                                                 \
    X(10, WINDOW_SYSTEM, "the window system could not be reached or refused a request")         \
    X(11, WINDOW_NOT_OPENED, "a window could not be opened")                                    \
    X(12, FONT_NOT_LOADED, "a font could not be loaded")                                        \
    X(13, FONT_GLYPH, "a glyph of a font could not be made as asked")                           \
    X(14, IMAGE_NOT_LOADED, "an image file could not be read")                                  \
    X(15, IMAGE_NOT_SAVED, "an image file could not be written")

namespace zel {

#define ZEL_ERROR_CHECK(code, name, text) \
    static_assert(ZEL_ERROR_##name == code, "zel.h and errors.h disagree on ZEL_ERROR_" #name);
ZEL_ERROR_TABLE(ZEL_ERROR_CHECK)
#undef ZEL_ERROR_CHECK

// A report of `code` with the line `message` (no "zel: " and no line end):
// kept as the last failure of `context` (context 0 when it is not live),
// traced, and handed to the context's error handler. Says nothing on
// standard error: the caller does, as each failure always has. Never throws.
void reportError(ZelContext context, int32_t code, const char *message) noexcept;
// The same, formatted; the line also goes to standard error ("zel: ...").
void sayError(ZelContext context, int32_t code, const char *format, ...) noexcept
    __attribute__((format(printf, 3, 4)));
// A failure on a thread the contexts do not belong to: kept for context 0
// under its lock, with no handler call (the handlers belong to the contexts'
// thread, which is busy with its own work).
void reportForeignError(int32_t code, const char *message) noexcept;

// The name (ZEL_ERROR_...) of a code, or null.
const char *errorName(int32_t code) noexcept;

}  // namespace zel
