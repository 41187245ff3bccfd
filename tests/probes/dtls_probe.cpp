// A probe for the sanitizer set-up: loads the dynamic-TLS module and makes
// the C library place the main thread's TLS block of it 16 bytes past a page
// boundary, then exits and lets the leak check run. With "leak" it also
// loses a block on purpose, which the leak check must report.
//
// Usage: dtls_probe MODULE [leak]. Prints "tls offset N" (the TLS block's
// offset in its page) and exits 0; 2 when the module does not load.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uintptr_t kPage = 4096;
// The size of the module's TLS block: the C library asks malloc for it.
constexpr std::size_t kTlsBytes = 3 * sizeof(void *);

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    void *module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    using Keep = std::uintptr_t (*)(std::size_t);
    auto keep = reinterpret_cast<Keep>(dlsym(module, "dtlsKeep"));
    if (!keep) return 2;

    // The sanitizer's allocator hands out blocks of one size one after
    // another, 48 bytes apart for this size: take them until the next one
    // starts 16 bytes into a page. The C library's malloc for the TLS block
    // on the first access then gets that one. The bound is one turn through
    // the page offsets.
    std::vector<void *> filler;
    filler.reserve(1024);
    for (int i = 0; i < 1024; ++i) {
        void *block = std::malloc(kTlsBytes);
        filler.push_back(block);
        std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) % kPage;
        if (offset == kPage - 32) break;
    }
    std::uintptr_t tls = keep(1000);
    for (void *block : filler) std::free(block);
    std::printf("tls offset %lu\n", static_cast<unsigned long>(tls % kPage));
    std::fflush(stdout);

    if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
        void *volatile lost = std::malloc(77);
        std::memset(lost, 1, 77);
        lost = nullptr;
    }
    // The block the module keeps stays allocated until exit, referred to only
    // from the TLS block: the leak check must find it there and not report it.
    return 0;
}
