// Pointer-device capabilities: placeholder until the X input query lands.
#include "platform.h"

namespace zel::platform {
MouseCaps mouseCapabilities() { return MouseCaps(); }
}  // namespace zel::platform
