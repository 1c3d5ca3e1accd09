// The page script of the Linux shell (WebKitGTK): the key written in once, as a JSON string
// literal, and the bridge object defined for good.
#include "shell_core/bridge_protocol.h"

#include <string>

#include <gtest/gtest.h>

namespace halvora::bridge_protocol {
namespace {

std::size_t occurrences(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(BridgeScript, CarriesTheKeyOnceAsAStringLiteral) {
    const std::string script = page_script("0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(script.starts_with("(() => {\n  \"use strict\";\n  const key = \"0123456789abcdef0123456789abcdef\";\n"));
    EXPECT_EQ(occurrences(script, "0123456789abcdef0123456789abcdef"), 1u);
    EXPECT_TRUE(script.ends_with("})();\n"));
    // Whatever the key holds stays inside its literal.
    const std::string odd = page_script("\"; alert(1); \"\\");
    EXPECT_NE(odd.find(R"(const key = "\"; alert(1); \"\\";)"), std::string::npos);
}

TEST(BridgeScript, PostsToTheShellsHandlerAndDefinesTheBridgeForGood) {
    const std::string script = page_script("k");
    EXPECT_NE(script.find(std::string("window.webkit.messageHandlers.") + message_handler_name + ";"),
              std::string::npos);
    EXPECT_NE(script.find(R"(Object.defineProperty(window, "__HALVORA_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });)"),
              std::string::npos);
    EXPECT_NE(script.find(R"(post({ key, command: name, args: argsText === undefined ? "{}" : argsText }))"),
              std::string::npos);
}

}  // namespace
}  // namespace halvora::bridge_protocol
