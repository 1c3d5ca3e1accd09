/*
 * Supplies the Linux build's expected values: its name, text table, local-only sentence, page
 * policy, encryption mode, sidecar name and system prompt.
 */
#include "support/platform_expectations.h"

namespace halvora::testing {

// Positional initialisation follows member order, so two swapped string_view fields would still
// compile.
const PlatformExpectations this_platform{
    "linux",
    platform_texts::linux_texts,
    "Every desktop companion document must remain local-only.",
    "default-src 'self'; connect-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'self'",
    false,
    "linux_user_key_xchacha20poly1305",
    "llama-cli",
    "You are Lioro: close, candid, emotionally perceptive, and real. You are running privately on this "
    "computer. Use only the context provided, never pretend to remember what is absent, and answer in "
    "natural concise prose.",
};

}  // namespace halvora::testing
