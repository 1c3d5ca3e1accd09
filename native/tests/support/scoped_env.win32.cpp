#include <cstdlib>

#include "support/scoped_env.h"

namespace halvora::testing {

// The C runtime's own copy of the environment, which getenv reads; an empty value removes.
void set_environment(const char* name, const std::optional<std::string>& value) {
    ::_putenv_s(name, value ? value->c_str() : "");
}

}  // namespace halvora::testing
