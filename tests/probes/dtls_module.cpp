// A module loaded with dlopen whose thread-local storage is dynamic: the
// C library gives each thread its block of it (24 bytes here) with malloc,
// on the thread's first access, as it does for the OpenGL driver's code
// generator. Used by the sanitizer set-up test.
#include <cstdint>
#include <cstdlib>

namespace {

thread_local void *kept[3];

}  // namespace

// Keeps a heap block that only this thread's dynamic TLS refers to, and
// returns where the TLS block is.
extern "C" std::uintptr_t dtlsKeep(std::size_t bytes) {
    kept[0] = std::malloc(bytes);
    return reinterpret_cast<std::uintptr_t>(&kept[0]);
}
