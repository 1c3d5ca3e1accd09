#pragma once
// The policy that keeps the page off the network: it may reach only its own origin and the
// command bridge. The text is fixed; only the script-src directive is computed, from the hashes
// of the script files the build embedded.
#include <span>
#include <string>
#include <string_view>

namespace halvora::content_policy {

inline constexpr std::string_view header_name = "Content-Security-Policy";

inline constexpr std::string_view configured =
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset: "
    "http://asset.localhost data:; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "object-src 'none'; frame-src 'none'; base-uri 'self'";
static_assert(configured.size() == 221, "the configured policy is exactly 221 characters");

// The configured policy followed by "; script-src 'self'" and every script hash.
std::string header_value(std::span<const std::string_view> script_hashes);

}  // namespace halvora::content_policy
