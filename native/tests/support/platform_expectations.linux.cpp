#include "support/platform_expectations.h"

namespace halvora::testing {

const PlatformExpectations this_platform{
    "linux",
    platform_texts::linux_texts,
    "Every desktop companion document must remain local-only.",
    "default-src 'self'; connect-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'self'",
};

}  // namespace halvora::testing
