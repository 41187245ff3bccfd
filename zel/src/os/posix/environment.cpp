// The environment on POSIX: bytes, as the system's paths are.
#include "../environment.h"

#include <cstdlib>

namespace zel::os {

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace zel::os
