#pragma once
// What this build must say where the platforms differ, written out apart from the code that
// says it (platform_expectations.<platform>.cpp), so that one test source checks both builds.
#include <string_view>

#include "lib/platform_texts.h"

namespace halvora::testing {

struct PlatformExpectations {
    std::string_view name;
    const platform_texts::Texts& texts;
    std::string_view document_not_local;
    std::string_view page_policy;
    // What platform_status reports of this build, and the sidecar file name it looks for.
    bool windows;
    std::string_view encryption_mode;
    std::string_view sidecar_executable;
    // The product's own words to the model.
    std::string_view system_prompt;
};

extern const PlatformExpectations this_platform;

}  // namespace halvora::testing
