/*
 * Saves a variable's current value on construction and sets the new one; on destruction, restores
 * the saved value or removes the variable.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace halvora::testing {

// The value is copied at once, since a later set may invalidate getenv's pointer.
std::optional<std::string> environment_value(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value)
    : name_(name), previous_(environment_value(name)) {
    set_environment(name, value);
}

ScopedEnv::~ScopedEnv() { set_environment(name_, previous_); }

}  // namespace halvora::testing
