/*
 * Builds the Content-Security-Policy value by appending a script-src directive that lists each
 * embedded script's hash after 'self'.
 */
#include "shell_core/content_policy.h"

namespace halvora::content_policy {

std::string header_value(std::span<const std::string_view> script_hashes) {
    constexpr std::string_view script_src = "; script-src 'self'";
    // Reserves the exact length: one space plus the hash for each entry.
    std::size_t size = configured.size() + script_src.size();
    for (std::string_view hash : script_hashes) size += 1 + hash.size();

    std::string header;
    header.reserve(size);
    header.append(configured).append(script_src);
    for (std::string_view hash : script_hashes) header.append(" ").append(hash);
    return header;
}

}  // namespace halvora::content_policy
