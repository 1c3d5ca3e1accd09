#include "shell_core/assets.h"

#include <algorithm>

#include "shell_core/content_policy.h"

namespace halvora::assets {
namespace {

const Asset* find(const Table& table, std::string_view relative, std::string_view suffix) {
    // Keys begin with "/"; compare piecewise so no candidate string is built per try.
    const std::size_t size = 1 + relative.size() + suffix.size();
    auto it = std::find_if(table.files.begin(), table.files.end(), [&](const Asset& asset) {
        std::string_view key = asset.key;
        return key.size() == size && key[0] == '/' && key.substr(1, relative.size()) == relative &&
               key.substr(1 + relative.size()) == suffix;
    });
    return it == table.files.end() ? nullptr : &*it;
}

}  // namespace

Result<Response> lookup(std::string_view path, const Table& table) {
    std::string_view relative = path;
    if (relative.starts_with('/')) relative.remove_prefix(1);
    if (relative.empty()) relative = "index.html";

    const Asset* asset = find(table, relative, "");
    if (!asset) asset = find(table, relative, ".html");
    if (!asset) asset = find(table, relative, "/index.html");
    if (!asset) asset = find(table, "index.html", "");
    if (!asset) return fail("asset not found: " + std::string(relative));

    Response response{asset->body, asset->content_type, std::nullopt};
    if (asset->content_type == "text/html") {
        response.content_security_policy = content_policy::header_value(table.script_hashes);
    }
    return response;
}

}  // namespace halvora::assets
