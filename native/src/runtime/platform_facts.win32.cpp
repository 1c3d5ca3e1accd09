/*
 * Returns the fixed Windows facts from platform_facts.h.
 */
#include "runtime/platform_facts.h"

namespace halvora::runtime {

const PlatformFacts& platform_facts() { return windows_facts; }

}  // namespace halvora::runtime
