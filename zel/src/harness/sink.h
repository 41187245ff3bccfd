// The library's testing and debugging features: scripted input (ZEL_SCRIPT),
// the call trace (ZEL_TRACE), input recording (ZEL_RECORD) and frame capture.
// Everything here is read from the environment once, at the first
// zelInitContext of the process.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace zel {
struct Context;
struct Window;
struct KeyEvent;
}

namespace zel::harness {

// Reads ZEL_SCRIPT, ZEL_TRACE and ZEL_RECORD. A script that does not parse
// stops the process with one message naming the line (exit status 2).
void startFromEnvironment();

bool scripted();    // a script is being played: the clock is virtual
double virtualClockMs();

// Windows keep a copy of each presented frame (the script captures them).
bool keepFrames();

// Called by zelSwapWindowBuffers before the swap, with the window's
// context current.
void framePresenting(Window *window);
unsigned long long totalFramesPresented();

// Inside the harness: the player's start and its frame count.
void startScript();
void countFramePresented();
// Called by the loop at each call of the idle handler: a scripted `wait`
// moves time one virtual frame for each.
void countIdleCall();

// One turn of the script player inside zelMainLoop. `idle`: the loop has
// nothing left to do (no pending event, redisplay or due timer). Returns
// true when it made the loop do something.
bool playerTurn(Context *context, bool idle);
// Called when zelMainLoop starts, before its first turn: nothing plays yet,
// but a `frames` count that opens the script starts here.
void playerStart();

// Call trace. tracing() is cheap; traceLine writes one line when tracing.
bool tracing();
void traceLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void traceLineV(const char *format, va_list args);
// ZEL_TRACE_ERRORS=1 with ZEL_TRACE: each reported error also writes
// `error CONTEXT CODE NAME` (errors.cpp). Read once, at the start.
bool tracingErrors();
// The same from a thread the contexts do not belong to (a refused call):
// it takes the trace's lock before it looks at the trace. Never throws.
void traceLineFromAnyThread(const char *format, ...) noexcept
    __attribute__((format(printf, 1, 2)));
// The word quoted as a script line writes it: "a \"b\"" for a "b".
std::string quotedWord(const std::string &word);

// Input recording: the event interface reports each real input here, and
// the harness writes the script line that plays it again (record.cpp).
// Each is a no-op when no recording is made.
bool recording();
void recordLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void recordWindowSize(int window, int width, int height);
void recordWindowClose(int window);
void recordPointerMotion(int window, int x, int y);
void recordPointerButton(int window, int button, bool pressed, int x, int y);
void recordPointerWheel(int window, int steps, int x, int y);
void recordPointerDelta(int window, int dx, int dy);
void recordWindowFocus(int window, bool gained);
void recordPointerEntry(int window, bool entered);
void recordKey(int window, const KeyEvent &key);
void recordText(int window, const std::string &text);
void recordDrop(int window, const std::string &path);
void recordGamepad(int32_t gamepadId, int eventCode, int control, int value);

// Writes RGBA rows (bottom first) as a PNG file. Returns false with a reason.
bool writePng(const std::string &path, const unsigned char *rgba, int width,
              int height, std::string &reason);

// A mouse the script declared (`mouse` verb); present == -1 when none was.
struct ScriptedMouse {
    int present = -1, wheel = 0, buttons = 0;
};
ScriptedMouse scriptedMouse();

}  // namespace zel::harness
