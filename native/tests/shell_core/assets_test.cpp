/*
 * Checks how the asset table answers the page's requests: path resolution with a fallback to the
 * index page, the content type chosen from a file name, and the Content-Security-Policy header
 * that only HTML carries, built from the configured text plus one script-src hash per embedded
 * script. A small hand-built table drives the lookup cases. The table compiled into the program is
 * checked last, with each script hash recomputed through libsodium so that a body and its stored
 * hash cannot drift apart.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>
#include <sodium.h>

#include "shell_core/assets.h"
#include "shell_core/content_policy.h"
#include "support/platform_expectations.h"

namespace halvora::assets {
namespace {

// What this build sends: on Linux the page's own origin and inline images, nothing on any host
// name; on Windows also the WebView2 channels.
const std::string_view page_policy = testing::this_platform.page_policy;

// Holds an index page, so every lookup against this table has something to fall back on; keys
// begin with a slash and match byte for byte.
constexpr std::array<Asset, 5> site_files{{
    {"/index.html", "<!doctype html><p>home", "text/html"},
    {"/about.html", "<p>about", "text/html"},
    {"/docs/index.html", "<p>docs", "text/html"},
    {"/assets/x.js", "console.log(1)", "text/javascript"},
    {"/assets/x.css", "p{}", "text/css"},
}};
// Two tokens in the quoted form a policy source takes; lookup only copies them into the header, so
// they need not be real digests.
constexpr std::array<std::string_view, 2> site_hashes{"'sha256-one'", "'sha256-two'"};
constexpr Table site{site_files, site_hashes};

TEST(AssetLookup, ResolvesPathsLikeThePageExpects) {
    struct Case {
        std::string_view path;
        std::string_view body;
    };
    // Empty and "/" mean the index page and a missing leading slash is tolerated. A bare name
    // tries ".html" and then "/index.html". Anything that is not exactly a key is served the index
    // page rather than failing.
    const Case cases[] = {
        {"", "<!doctype html><p>home"},
        {"/", "<!doctype html><p>home"},
        {"/index.html", "<!doctype html><p>home"},
        {"index.html", "<!doctype html><p>home"},
        {"/about", "<p>about"},            // + ".html"
        {"/docs", "<p>docs"},              // + "/index.html"
        {"/assets/x.js", "console.log(1)"},
        {"/missing/deep", "<!doctype html><p>home"},  // every unknown path falls back to the page
        {"/assets/X.JS", "<!doctype html><p>home"},   // keys are exact
        // A table, not a disk: ".." and doubled slashes can select nothing but a key.
        {"/../../etc/passwd", "<!doctype html><p>home"},
        {"/assets/../assets/x.js", "<!doctype html><p>home"},
        {"//index.html", "<!doctype html><p>home"},
    };
    for (const Case& c : cases) {
        // Every case must succeed, because the table has an index page to fall back on.
        auto response = lookup(c.path, site);
        ASSERT_TRUE(response.ok()) << c.path;
        EXPECT_EQ(response->body, c.body) << c.path;
    }
}

// Without "/index.html" the fallback has nowhere to go, so lookup fails; the message names the
// path without its leading slash, or index.html for the root.
TEST(AssetLookup, FailsOnlyWithoutAPage) {
    constexpr std::array<Asset, 1> files{{{"/assets/x.js", "1", "text/javascript"}}};
    // {} gives an empty hash list, which does not matter here since only failures and success are
    // read.
    const Table no_page{files, {}};
    EXPECT_EQ(lookup("/missing/deep", no_page).message(), "asset not found: missing/deep");
    EXPECT_EQ(lookup("/", no_page).message(), "asset not found: index.html");
    EXPECT_TRUE(lookup("/assets/x.js", no_page).ok());
}

TEST(AssetLookup, OnlyHtmlCarriesThePolicy) {
    // The header is the configured text, then "; script-src 'self'", then each hash in table
    // order, each after a single space.
    const std::string expected = std::string(page_policy) + "; script-src 'self' 'sha256-one' 'sha256-two'";
    // /nowhere is served the index page, so it carries the policy as well.
    for (std::string_view path : {"/", "/index.html", "/docs", "/nowhere"}) {
        auto page = lookup(path, site);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page->content_type, "text/html");
        EXPECT_EQ(page->content_security_policy, expected) << path;
    }
    for (std::string_view path : {"/assets/x.js", "/assets/x.css"}) {
        auto file = lookup(path, site);
        ASSERT_TRUE(file.ok());
        // Scripts and styles get no header at all, not an empty one.
        EXPECT_FALSE(file->content_security_policy.has_value()) << path;
    }
    EXPECT_EQ(lookup("/assets/x.css", site)->content_type, "text/css");
}

TEST(ContentTypes, ByFileName) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html"},        {"/assets/index-D7YizTPT.js", "text/javascript"},
        {"/assets/a.css", "text/css"},       {"/assets/icon-DA8GkZqb.png", "image/png"},
        {"/logo.svg", "image/svg+xml"},      {"/manifest.json", "application/json"},
        {"/favicon.ico", "image/x-icon"},    {"/f.woff2", "font/woff2"},
        {"/LICENSE", "application/octet-stream"}, {"/a.js.map", "application/octet-stream"},
    };
    // The type follows the last extension only: a.js.map and a name with no dot both fall to
    // application/octet-stream.
    for (auto [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(ContentPolicy, IsTheConfiguredTextPlusScriptHashes) {
    EXPECT_EQ(content_policy::configured, page_policy);
    EXPECT_EQ(content_policy::header_name, "Content-Security-Policy");
    // With no hashes the script-src directive still appears, reduced to 'self'.
    EXPECT_EQ(content_policy::header_value({}), std::string(page_policy) + "; script-src 'self'");
}

// Hashes with libsodium rather than the code under test and renders the digest as a policy source:
// 32 digest bytes become 44 base64 characters, so with "'sha256-" and the closing quote each token
// is 53 characters.
std::string independent_sha256_source(std::string_view bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The encoded length counts a terminating NUL, which lets data() be read as a C string.
    std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)> b64{};
    sodium_bin2base64(b64.data(), b64.size(), digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64.data()) + "'";
}

TEST(EmbeddedTable, HoldsThePageAndAHashForEveryScriptBody) {
    // libsodium must be initialised before crypto_hash_sha256 is used; a negative result means it
    // could not start.
    ASSERT_GE(sodium_init(), 0);
    // Guards the hash helper itself against a known digest.
    EXPECT_EQ(independent_sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");

    // The table compiled into the program, not the hand-built one above.
    const Table& table = embedded_table();
    auto page = lookup("/", table);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->content_type, "text/html");
    EXPECT_NE(page->body.find("<html"), std::string_view::npos);

    // A hash that matches the embedded bytes proves both the hash and that every byte of the
    // script survived being compiled in.
    std::vector<std::string> computed;
    // Scripts are collected in table order, so the i-th computed hash must equal the i-th stored
    // hash.
    for (const Asset& asset : table.files) {
        if (asset.content_type == "text/javascript") computed.push_back(independent_sha256_source(asset.body));
    }
    ASSERT_FALSE(computed.empty());
    ASSERT_EQ(table.script_hashes.size(), computed.size());
    for (std::size_t i = 0; i < computed.size(); ++i) {
        EXPECT_EQ(table.script_hashes[i], computed[i]);
        EXPECT_EQ(table.script_hashes[i].size(), 53u);
        // Each hash must also reach the index page's header, tying the table to the policy the
        // page is served with.
        EXPECT_NE(page->content_security_policy->find(computed[i]), std::string::npos);
    }
    // Binary files keep every byte too: the PNG signature up front and the end chunk last.
    for (const Asset& asset : table.files) {
        // Checking both ends catches a binary body that lost bytes at its start or its end.
        if (asset.content_type != "image/png") continue;
        EXPECT_TRUE(asset.body.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) << asset.key;
        EXPECT_TRUE(asset.body.ends_with(std::string_view("IEND\xae\x42\x60\x82", 8))) << asset.key;
    }
}

}  // namespace
}  // namespace halvora::assets
