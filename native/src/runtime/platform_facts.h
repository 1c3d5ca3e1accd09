#pragma once
// The fixed facts one build reports about its platform; one file per platform defines them.
#include <string_view>

namespace halvora::runtime {

struct PlatformFacts {
    std::string_view os;
    bool windows;
    bool persistence_available;
    std::string_view encryption_mode;
    // The sidecar executable's file name inside the `runtime` folder.
    std::string_view sidecar_executable;
};

const PlatformFacts& platform_facts();

}  // namespace halvora::runtime
