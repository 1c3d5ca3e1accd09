#include "runtime/platform_facts.h"

namespace halvora::runtime {

const PlatformFacts& platform_facts() {
    static constexpr PlatformFacts linux_facts{
        "linux", false, true, "linux_user_key_xchacha20poly1305", "llama-cli"};
    return linux_facts;
}

}  // namespace halvora::runtime
