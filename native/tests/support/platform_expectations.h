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
};

extern const PlatformExpectations this_platform;

}  // namespace halvora::testing
