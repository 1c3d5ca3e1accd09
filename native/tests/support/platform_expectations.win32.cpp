#include "support/platform_expectations.h"

namespace halvora::testing {

const PlatformExpectations this_platform{
    "windows",
    platform_texts::windows_texts,
    "Every Windows companion document must remain local-only.",
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset: "
    "http://asset.localhost data:; style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; "
    "frame-src 'none'; base-uri 'self'",
};

}  // namespace halvora::testing
