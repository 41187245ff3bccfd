// The loop's sources of events: the window system and, in a scripted run,
// the script player (harness/player.h). Each turn polls every source; at
// the turn's end the source that owns time waits: the window system sleeps
// until input or the next timer, the player moves its virtual clock and
// plays its next lines. Both report through the event interface
// (platform/events.h), so scripted input takes the path real input takes.
#pragma once

namespace zel {

struct Context;

struct EventSource {
    void (*start)(Context *context);  // zelMainLoop starts; may be null
    // Delivers what has arrived; true when anything did. May be null.
    bool (*poll)(Context *context);
    // The turn's end. `idle`: the loop has nothing left to do (no pending
    // event, redisplay or due timer).
    void (*wait)(Context *context, bool idle);
};

}  // namespace zel
