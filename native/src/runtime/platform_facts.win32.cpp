#include "runtime/platform_facts.h"

namespace halvora::runtime {

const PlatformFacts& platform_facts() {
    static constexpr PlatformFacts windows_facts{
        "windows", true, true, "windows_dpapi_current_user", "llama-cli.exe"};
    return windows_facts;
}

}  // namespace halvora::runtime
