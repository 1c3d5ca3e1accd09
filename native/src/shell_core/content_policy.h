#pragma once
// The policy that keeps the page off the network: it may reach only its own origin and the
// command bridge. The text is fixed per platform; only the script-src directive is computed,
// from the hashes of the script files the build embedded.
#include <span>
#include <string>
#include <string_view>

namespace halvora::content_policy {

inline constexpr std::string_view header_name = "Content-Security-Policy";

// WebView2 serves the page from http://<scheme>.localhost and carries the bridge over ipc: and
// http://ipc.localhost, with the shell's asset scheme beside it.
inline constexpr std::string_view windows_policy =
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' asset: "
    "http://asset.localhost data:; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "object-src 'none'; frame-src 'none'; base-uri 'self'";
static_assert(windows_policy.size() == 221, "the Windows policy is exactly 221 characters");

// WebKitGTK serves the page from halvora://localhost ('self') and carries the bridge over a
// script message handler, which no directive governs. Nothing here answers to the Windows
// channel names, and WebKit sends every *.localhost name to this machine's loopback, so naming
// them would let the page reach whatever web server listens there.
inline constexpr std::string_view linux_policy =
    "default-src 'self'; connect-src 'self'; img-src 'self' data:; style-src 'self' "
    "'unsafe-inline'; font-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'self'";

// This build's policy, chosen by the platform's own file (content_policy.<platform>.cpp).
extern const std::string_view configured;

// The configured policy followed by "; script-src 'self'" and every script hash.
std::string header_value(std::span<const std::string_view> script_hashes);

}  // namespace halvora::content_policy
