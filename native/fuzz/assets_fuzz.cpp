// The asset lookup on any request path, against the built page's own table and a small one
// with every kind of match. The answer is always one file of the table: the first of the path
// itself, the path + ".html", the path + "/index.html" and the page; only HTML carries a policy.
#include <array>
#include <cstdint>

#include "fuzz_support.h"
#include "shell_core/assets.h"

using namespace halvora;
using namespace halvora::assets;

namespace {

constexpr std::array<Asset, 6> site_files{{
    {"/index.html", "home", "text/html"},
    {"/about.html", "about", "text/html"},
    {"/docs/index.html", "docs", "text/html"},
    {"/docs", "docs, the file", "text/plain"},
    {"/assets/x.js", "x", "text/javascript"},
    {"/a/b.html/index.html", "nested", "text/html"},
}};
constexpr std::array<std::string_view, 1> site_hashes{"'sha256-one'"};
constexpr Table site{site_files, site_hashes};

const Asset* with_key(const Table& table, std::string_view key) {
    for (const Asset& asset : table.files)
        if (asset.key == key) return &asset;
    return nullptr;
}

void check(std::string_view path, const Table& table) {
    std::string relative(path.starts_with('/') ? path.substr(1) : path);
    if (relative.empty()) relative = "index.html";
    const Asset* expected = nullptr;
    for (const std::string& key : {"/" + relative, "/" + relative + ".html", "/" + relative + "/index.html",
                                   std::string("/index.html")})
        if (!expected) expected = with_key(table, key);
    FUZZ_REQUIRE(expected);  // both tables hold the page

    auto found = lookup(path, table);
    FUZZ_REQUIRE(found);
    FUZZ_REQUIRE(found->body.data() == expected->body.data() && found->body.size() == expected->body.size());
    FUZZ_REQUIRE(found->content_type == expected->content_type);
    FUZZ_REQUIRE(found->content_security_policy.has_value() == (expected->content_type == "text/html"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path = fuzz::as_text(data, size);
    check(path, site);
    check(path, embedded_table());
    return 0;
}
