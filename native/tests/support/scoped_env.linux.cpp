/*
 * Sets or removes a process environment variable with POSIX setenv and unsetenv.
 */
#include <cstdlib>

#include "support/scoped_env.h"

namespace halvora::testing {

void set_environment(const char* name, const std::optional<std::string>& value) {
    // The overwrite flag 1 replaces any value already set.
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

}  // namespace halvora::testing
