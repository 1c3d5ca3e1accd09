/*
 * Checks validate_snapshot rule by rule: each case is a JSON text, parsed with simdjson, that is
 * either accepted or refused with one fixed sentence. The cases follow the order the checks run
 * in, so a text that breaks two rules shows which is tested first. That order is the top-level
 * object, schemaVersion, sources and their privacy flags, documents with their local flag and body
 * size, then people. A second test shows that a contract member given twice is refused even when
 * one copy is valid.
 */
#include "vault/snapshot_contract.h"

#include <gtest/gtest.h>

#include "lib/json.h"
#include "support/platform_expectations.h"

namespace halvora::vault {
namespace {

constexpr const char* not_object = "The vault snapshot must be a JSON object.";
constexpr const char* bad_schema = "The vault snapshot uses an unsupported schema version.";
constexpr const char* no_sources = "The vault snapshot is missing its source receipts.";
constexpr const char* many_sources = "The vault snapshot contains too many sources.";
constexpr const char* no_privacy = "A source is missing its privacy receipt.";
constexpr const char* weakened = "A source tried to weaken Lioro Local's privacy contract.";
constexpr const char* no_documents = "The vault snapshot is missing its documents.";
constexpr const char* many_documents = "The vault snapshot contains too many documents.";
// The not-local sentence differs per platform, so it comes from the platform expectations rather
// than a literal.
const std::string not_local(halvora::testing::this_platform.document_not_local);
constexpr const char* body_limit = "A local document exceeded the bounded context limit.";
constexpr const char* no_people = "The vault snapshot is missing its people list.";
constexpr const char* many_people = "The vault snapshot contains too many people records.";

// A source whose privacy keeps the contract: localOnly true, remotePromptEligible false,
// canDisconnectAndForget true.
const std::string good_source =
    R"({"privacy":{"localOnly":true,"remotePromptEligible":false,"canDisconnectAndForget":true}})";

// Joins count copies with commas, for use inside a JSON array; a count of 0 gives an empty list.
std::string repeat(const std::string& entry, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + entry;
    return list;
}

// Builds a schema-1 snapshot from the inner text of the three arrays; empty strings give empty
// arrays.
std::string snapshot(const std::string& sources, const std::string& documents, const std::string& people) {
    return R"({"schemaVersion":1,"sources":[)" + sources + R"(],"documents":[)" + documents + R"(],"people":[)" +
           people + "]}";
}

std::string with_source(const std::string& source) { return snapshot(source, "", ""); }

std::string with_document(const std::string& document) { return snapshot("", document, ""); }

// A local document with the given text as its body; the text is inserted as written, so any
// escapes in it are read as JSON escapes.
std::string document_with_body(const std::string& body) { return R"({"localOnly":true,"body":")" + body + "\"}"; }

std::string times(std::string_view unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

// Returns an empty string when the snapshot is accepted and the refusal sentence otherwise; a
// separate marker keeps a broken test text from passing for a refusal.
std::string check(const std::string& text) {
    simdjson::dom::parser parser;
    auto parsed = json::parse(parser, text);
    if (!parsed) return "<unparsable test input>";
    auto status = validate_snapshot(*parsed);
    return status ? "" : status.message();
}

struct Case {
    std::string name;
    std::string text;
    std::string expected;  // empty: accepted
};

// Privacy flags must be the exact JSON booleans, with all three present; a document's localOnly
// must be true and its body a string. Unknown members anywhere, and people of any form, are
// accepted.
TEST(SnapshotContract, EveryRuleInItsOrderWithItsSentence) {
    const Case cases[] = {
        {"null", "null", not_object},
        {"array", "[]", not_object},
        {"string", "\"{}\"", not_object},
        {"number", "1", not_object},
        {"empty object", "{}", bad_schema},
        {"schema 2", R"({"schemaVersion":2})", bad_schema},
        {"schema 0", R"({"schemaVersion":0})", bad_schema},
        {"schema -1", R"({"schemaVersion":-1})", bad_schema},
        {"schema 1.0", R"({"schemaVersion":1.0,"sources":[],"documents":[],"people":[]})", bad_schema},
        {"schema 1e0", R"({"schemaVersion":1e0,"sources":[],"documents":[],"people":[]})", bad_schema},
        {"schema string", R"({"schemaVersion":"1","sources":[],"documents":[],"people":[]})", bad_schema},
        {"schema true", R"({"schemaVersion":true})", bad_schema},
        {"only schema", R"({"schemaVersion":1})", no_sources},
        {"sources object", R"({"schemaVersion":1,"sources":{}})", no_sources},
        {"sources null", R"({"schemaVersion":1,"sources":null})", no_sources},
        {"32 sources", snapshot(repeat(good_source, 32), "", ""), ""},
        {"33 faulty sources", snapshot(repeat("7", 33), "", ""), many_sources},
        {"source string", with_source("\"s\""), no_privacy},
        {"source without privacy", with_source(R"({"id":"a"})"), no_privacy},
        {"privacy null", with_source(R"({"privacy":null})"), no_privacy},
        {"privacy array", with_source(R"({"privacy":[]})"), no_privacy},
        {"localOnly 1", with_source(R"({"privacy":{"localOnly":1,"remotePromptEligible":false,"canDisconnectAndForget":true}})"), weakened},
        {"localOnly \"true\"", with_source(R"({"privacy":{"localOnly":"true","remotePromptEligible":false,"canDisconnectAndForget":true}})"), weakened},
        {"remote true", with_source(R"({"privacy":{"localOnly":true,"remotePromptEligible":true,"canDisconnectAndForget":true}})"), weakened},
        {"remote 0", with_source(R"({"privacy":{"localOnly":true,"remotePromptEligible":0,"canDisconnectAndForget":true}})"), weakened},
        {"remote missing", with_source(R"({"privacy":{"localOnly":true,"canDisconnectAndForget":true}})"), weakened},
        {"forget missing", with_source(R"({"privacy":{"localOnly":true,"remotePromptEligible":false}})"), weakened},
        {"privacy on second source", snapshot(good_source + ",{}", "", ""), no_privacy},
        {"weakened source before 6000 documents", snapshot(R"({"privacy":{}})", repeat("0", 6000), ""), weakened},
        {"no documents", R"({"schemaVersion":1,"sources":[]})", no_documents},
        {"documents string", R"({"schemaVersion":1,"sources":[],"documents":"x"})", no_documents},
        {"5000 documents", snapshot("", repeat(document_with_body(""), 5000), ""), ""},
        {"5001 faulty documents", snapshot("", repeat("0", 5001), ""), many_documents},
        {"document not object", with_document("\"d\""), not_local},
        {"document without localOnly", with_document(R"({"body":"ok"})"), not_local},
        {"document localOnly 1", with_document(R"({"localOnly":1,"body":"ok"})"), not_local},
        {"document without body", with_document(R"({"localOnly":true})"), body_limit},
        {"body number", with_document(R"({"localOnly":true,"body":12})"), body_limit},
        {"body null", with_document(R"({"localOnly":true,"body":null})"), body_limit},
        {"4000 ASCII", with_document(document_with_body(times("a", 4000))), ""},
        {"4001 ASCII", with_document(document_with_body(times("a", 4001))), body_limit},
        {"2000 two-byte", with_document(document_with_body(times("\u00e9", 2000))), ""},
        {"2001 two-byte", with_document(document_with_body(times("\u00e9", 2001))), body_limit},
        {"4000 units of e-acute: 8000 bytes", with_document(document_with_body(times("\u00e9", 4000))), body_limit},
        {"escapes count as the byte they stand for", with_document(document_with_body(times("\\n", 4000))), ""},
        {"escaped non-ASCII counts in UTF-8", with_document(document_with_body(times("\\u00e9", 2001))), body_limit},
        {"1000 one-emoji bodies of 4 bytes each", snapshot("", repeat(document_with_body("\U0001F642"), 1000), ""), ""},
        {"no people", R"({"schemaVersion":1,"sources":[],"documents":[]})", no_people},
        {"people object", R"({"schemaVersion":1,"sources":[],"documents":[],"people":{}})", no_people},
        {"1000 people", snapshot("", "", repeat("{}", 1000)), ""},
        {"1001 people", snapshot("", "", repeat("{}", 1001)), many_people},
        {"people of any form", snapshot("", "", R"(3,"x",null,[])"), ""},
        {"empty lists", snapshot("", "", ""), ""},
        {"no updatedAt, ids or kinds, extra members",
         R"({"schemaVersion":1,"extra":{"deep":[1.5]},"sources":[{"privacy":{"localOnly":true,)"
         R"("remotePromptEligible":false,"canDisconnectAndForget":true,"x":1}}],)"
         R"("documents":[{"localOnly":true,"body":"b","more":null}],"people":[]})",
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.name;
}

// The stored text keeps a repeated name and a later reader may take either copy, so a contract
// member given twice is not trusted even when one copy keeps the contract.
TEST(SnapshotContract, RepeatedContractMembersAreNotTrusted) {
    // The first copy is always the valid one here. The sources case shows the refusal comes from
    // the repetition itself: judging its second list would give the privacy sentence instead of
    // no_sources.
    const Case cases[] = {
        {"schema twice", R"({"schemaVersion":1,"schemaVersion":2,"sources":[],"documents":[],"people":[]})", bad_schema},
        {"localOnly twice",
         with_source(R"({"privacy":{"localOnly":true,"localOnly":false,"remotePromptEligible":false,"canDisconnectAndForget":true}})"),
         weakened},
        {"document localOnly twice", with_document(R"({"localOnly":true,"localOnly":false,"body":""})"), not_local},
        {"body twice", with_document(R"({"localOnly":true,"body":"","body":")" + times("a", 5000) + "\"}"), body_limit},
        {"sources twice", R"({"schemaVersion":1,"sources":[],"sources":[{}],"documents":[],"people":[]})", no_sources},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace halvora::vault
