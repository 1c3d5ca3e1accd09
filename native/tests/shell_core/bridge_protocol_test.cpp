// The bridge's protocol as every shell shares it: which calls are taken, the envelope of each
// answer, and the one answer a call gets.
#include "shell_core/bridge_protocol.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace halvora::bridge_protocol {
namespace {

// Thirty-two lowercase hex characters, the shape make() produces, used as the process key in every
// test below.
constexpr std::string_view key = "0123456789abcdef0123456789abcdef";

// A call with all three members present and the right key, which admit takes; the tests copy it
// and break one part at a time.
Call whole_call() { return Call{std::string(key), "load_vault", "{}"}; }

// Whether the call was admitted, and what admitting it wrote on standard error.
std::pair<bool, std::string> admitted(bool from_page_origin, const Call& call) {
    ::testing::internal::CaptureStderr();
    // Capture starts before admit runs and ends after it, so the returned text is exactly what
    // this one call wrote.
    const bool taken = admit(from_page_origin, call, key);
    return {taken, ::testing::internal::GetCapturedStderr()};
}

TEST(BridgeProtocol, AdmitsOnlyTheWholeCallOfThePageWithTheProcessKey) {
    // An admitted call writes nothing to standard error.
    EXPECT_EQ(admitted(true, whole_call()), std::make_pair(true, std::string()));

    const std::string refused = "halvora-local: refused a bridge call that did not carry the page's key\n";
    Call no_key = whole_call(), no_command = whole_call(), no_args = whole_call();
    no_key.key.reset();
    no_command.command.reset();
    no_args.args.reset();
    Call other_key = whole_call(), short_key = whole_call(), empty_key = whole_call();
    other_key.key = "0123456789abcdef0123456789abcdee";
    // 31 of the 32 characters: a prefix of the right key is still refused.
    short_key.key = std::string(key.substr(0, 31));
    empty_key.key = "";
    // Whichever member is missing or wrong, the refusal writes the same single line.
    for (const Call& call : {no_key, no_command, no_args, other_key, short_key, empty_key}) {
        EXPECT_EQ(admitted(true, call), std::make_pair(false, refused));
    }
    // Another origin is refused with every member right.
    EXPECT_EQ(admitted(false, whole_call()), std::make_pair(false, refused));
    // No key of the process's own is no key at all.
    ::testing::internal::CaptureStderr();
    // Both keys are empty and so equal, yet the call is refused: an empty process key admits
    // nothing.
    EXPECT_FALSE(admit(true, Call{"", "load_vault", "{}"}, ""));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), refused);
}

TEST(BridgeProtocol, AnswersInTheEnvelopeThePageReads) {
    // resolved inserts its argument unchanged after "value":, so the argument must already be
    // valid JSON text.
    EXPECT_EQ(resolved("null"), R"({"ok":true,"value":null})");
    EXPECT_EQ(resolved(R"({"schemaVersion":1})"), R"({"ok":true,"value":{"schemaVersion":1}})");
    EXPECT_EQ(resolved(R"("Hello \"hi\"")"), R"({"ok":true,"value":"Hello \"hi\""})");
    EXPECT_EQ(rejected("Command load_vault not found"),
              R"({"ok":false,"error":"Command load_vault not found"})");
    // rejected escapes the message as a JSON string: quotes and the backslash gain a backslash and
    // the newline becomes \n.
    EXPECT_EQ(rejected("a \"quoted\"\nline\\"), R"({"ok":false,"error":"a \"quoted\"\nline\\"})");
}

// Keeps every envelope it is handed; the protocol hands on only the first.
class KeptEnvelopes final : public EnvelopeResponder {
public:
    // Filled only by deliver; the tests read it after every answer has been given.
    std::vector<std::string> delivered;

private:
    // Called by the base responder with the finished envelope; dropping every answer after the
    // first is left to the base class, not this override.
    void deliver(std::string envelope) override { delivered.push_back(std::move(envelope)); }
};

TEST(BridgeProtocol, TheFirstAnswerWins) {
    KeptEnvelopes resolved_first;
    resolved_first.resolve_json("1");
    resolved_first.reject("too late");
    resolved_first.resolve_json("2");
    EXPECT_EQ(resolved_first.delivered, std::vector<std::string>{R"({"ok":true,"value":1})"});

    KeptEnvelopes rejected_first;
    rejected_first.reject("No.");
    rejected_first.resolve_json("1");
    EXPECT_EQ(rejected_first.delivered, std::vector<std::string>{R"({"ok":false,"error":"No."})"});

    KeptEnvelopes never;
    EXPECT_TRUE(never.delivered.empty());
}

TEST(BridgeProtocol, TheFirstAnswerWinsAcrossThreads) {
    KeptEnvelopes responder;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Eight threads answer at once; exactly one envelope arriving shows the first-answer rule
        // holds under a race, not only in sequence.
        threads.emplace_back([&responder, i] { responder.resolve_json(std::to_string(i)); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(responder.delivered.size(), 1u);
}

// Both folder lookups fail, which is harmless here because the forget_vault stub below never uses
// the handle.
AppHandle no_folders() {
    return AppHandle{
        .local_data_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
        .config_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
    };
}

TEST(BridgeProtocol, DispatchesATakenCallAndAnswersAnUnknownNameWithASentence) {
    std::vector<std::string> calls;
    CommandTable table;
    table.forget_vault = [&calls](const AppHandle&) -> Result<std::string> {
        calls.push_back("forget_vault");
        return std::string("null");
    };
    const Dispatcher dispatcher(table);

    // dispatch takes the responder as a shared pointer, so the test keeps its own reference to
    // read the envelope afterwards.
    auto taken = std::make_shared<KeptEnvelopes>();
    dispatch(dispatcher, Call{std::string(key), "forget_vault", "{}"}, no_folders(), taken);
    EXPECT_EQ(calls, std::vector<std::string>{"forget_vault"});
    EXPECT_EQ(taken->delivered, std::vector<std::string>{R"({"ok":true,"value":null})"});

    auto unknown = std::make_shared<KeptEnvelopes>();
    // Fourteen characters: forget_vault (12), a NUL and x. A lookup that stopped at the NUL would
    // find forget_vault; the unchanged call count shows it does not.
    dispatch(dispatcher, Call{std::string(key), std::string("forget_vault\0x", 14), "{}"},
             no_folders(), unknown);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(unknown->delivered,
              std::vector<std::string>{std::string(R"({"ok":false,"error":"Command forget_vault\u0000x not found"})")});
}

TEST(BridgeProtocol, CountsTheUtf16UnitsOfUtf8Text) {
    EXPECT_EQ(utf16_units(""), 0u);
    EXPECT_EQ(utf16_units("load_vault"), 10u);
    // é is two UTF-8 bytes but one UTF-16 unit, so café is 5 bytes and 4 units.
    EXPECT_EQ(utf16_units("caf\xC3\xA9"), 4u);                   // é: one unit
    EXPECT_EQ(utf16_units("\xE2\x82\xAC"), 1u);                  // €: one unit
    // A four-byte UTF-8 sequence lies beyond the Basic Multilingual Plane and needs two units.
    EXPECT_EQ(utf16_units("\xF0\x9F\x98\x80"), 2u);              // 😀: a surrogate pair
    EXPECT_EQ(utf16_units("forget_vault\xEF\xBF\xBD"), 13u);     // U+FFFD: one unit
    EXPECT_EQ(utf16_units(std::string_view("a\0b", 3)), 3u);     // NUL is a unit like any other
}

}  // namespace
}  // namespace halvora::bridge_protocol
