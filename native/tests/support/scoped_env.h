#pragma once
// Sets (or, given none, removes) one environment variable for the life of the object; each
// platform sets variables its own way (scoped_env.<platform>.cpp).
#include <optional>
#include <string>

namespace halvora::testing {

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// What the process's own lookups see for `name` now.
std::optional<std::string> environment_value(const char* name);
void set_environment(const char* name, const std::optional<std::string>& value);

}  // namespace halvora::testing
