// The script player (ZEL_SCRIPT) as one of the loop's event sources, and
// what the harness's own files share. Only the loop, which polls its
// sources, and the harness include this; the rest of the core reports
// through sink.h.
#pragma once

#include <string>

#include "sink.h"

namespace zel {
struct EventSource;
}

namespace zel::harness {

// The player as an event source (loop.cpp), or null when no script plays.
// Its turn comes where the window system's loop would sleep: it moves the
// virtual clock and plays the script's next lines through the event
// interface, as the window system's reports go.
const EventSource *scriptSource();

// Called by the loop at each call of the idle handler: a scripted `wait`
// moves time one virtual frame for each.
void countIdleCall();

// Inside the harness: the player's start, its frame count and captures.
void startScript();
void countFramePresented();
unsigned long long totalFramesPresented();
// Windows keep a copy of each presented frame (the script captures them).
bool keepFrames();

// One line of the recording, as spelt by record.cpp.
void recordLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zel::harness
