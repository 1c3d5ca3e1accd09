#include "runtime/platform_facts.h"

namespace halvora::runtime {

const PlatformFacts& platform_facts() { return windows_facts; }

std::string_view encryption_mode(const AppHandle&) { return windows_facts.encryption_mode; }

}  // namespace halvora::runtime
