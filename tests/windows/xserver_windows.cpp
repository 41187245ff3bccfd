// The private X server of tests/support/xserver.h, in the Windows tests: a
// Windows program cannot start one, and the run's own display (Wine's, set
// up by scripts/test-windows.sh) is no private one, so the tests that need
// it are skipped.
#include "xserver.h"

namespace zeltest {

bool xserverInstalled() { return false; }

XServer startXServer(bool, bool, const std::string &) { return XServer(); }

void stopXServer(XServer &server) { server = XServer(); }

}  // namespace zeltest
