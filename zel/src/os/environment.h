// The environment variables the library reads (ZEL_HEADLESS, ZEL_SCRIPT,
// ZEL_TRACE, ...), in one place for every system. The operating system's
// part is in os/posix/environment.cpp and os/windows/environment.cpp.
#pragma once

#include <string>

namespace zel::os {

// The value of the variable `name` (ASCII) in UTF-8, or "" when it is unset
// or empty, which the library takes alike. On POSIX these are its bytes, as
// a path takes them. On Windows the value is read in UTF-16 whatever the
// code page, so that any name a user gives reaches the library's UTF-8
// paths whole.
std::string environment(const char *name);

}  // namespace zel::os
