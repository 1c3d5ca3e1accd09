/*
 * Supplies the Windows build's expected values for the platform tests to compare against.
 */
#include "support/platform_expectations.h"

namespace halvora::testing {

// Positional initialisation follows member order; unlike the Linux table, windows is true and the
// page policy also allows ipc: and asset: sources.
const PlatformExpectations this_platform{
    "windows",
    platform_texts::windows_texts,
    "Every Windows companion document must remain local-only.",
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset: "
    "http://asset.localhost data:; style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; "
    "frame-src 'none'; base-uri 'self'",
    true,
    "windows_dpapi_current_user",
    "llama-cli.exe",
    "You are Lioro: close, candid, emotionally perceptive, and real. You are running privately on this "
    "Windows PC. Use only the context provided, never pretend to remember what is absent, and answer in "
    "natural concise prose.",
};

}  // namespace halvora::testing
