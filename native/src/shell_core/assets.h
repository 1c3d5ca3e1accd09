#pragma once
// The built front end, compiled into the program. Requests are answered from this table only,
// never from disk, so a path can select nothing but one of its keys.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace halvora::assets {

struct Asset {
    std::string_view key;           // path from the root of the built folder, beginning with "/"
    std::string_view body;          // the file's own bytes
    std::string_view content_type;  // as served
};

struct Table {
    std::span<const Asset> files;
    // One `'sha256-<base64>'` source per script file, for the page's script-src directive.
    std::span<const std::string_view> script_hashes;
};

// The table generated from the front-end build.
const Table& embedded_table();

struct Response {
    std::string_view body;
    std::string_view content_type;
    // The Content-Security-Policy header value; only HTML carries one.
    std::optional<std::string> content_security_policy;
};

// Resolves a request path (no query, no fragment) the way the page expects: exact key, then
// with ".html", then as a folder's "/index.html", then the page itself as the fallback.
Result<Response> lookup(std::string_view path, const Table& table = embedded_table());

// Content type by file name; also used by the build tool that writes the table.
constexpr std::string_view content_type_for(std::string_view path) {
    struct Mapping {
        std::string_view extension;
        std::string_view type;
    };
    constexpr Mapping mappings[] = {
        {".html", "text/html"},     {".js", "text/javascript"},  {".mjs", "text/javascript"},
        {".css", "text/css"},       {".png", "image/png"},       {".svg", "image/svg+xml"},
        {".json", "application/json"}, {".ico", "image/x-icon"}, {".woff2", "font/woff2"},
        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},     {".webp", "image/webp"},
        {".txt", "text/plain"},
    };
    for (const Mapping& m : mappings) {
        if (path.ends_with(m.extension)) return m.type;
    }
    return "application/octet-stream";
}

}  // namespace halvora::assets
