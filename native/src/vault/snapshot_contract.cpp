#include "vault/snapshot_contract.h"

#include <optional>
#include <string_view>
#include <utility>

#include "lib/platform_texts.h"

namespace halvora::vault {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The member's value when the name occurs exactly once. The stored text keeps repeated names,
// and a later reader may take either copy: a repeated contract member is never trusted.
std::optional<element> sole_member(element holder, std::string_view name) {
    if (holder.type() != element_type::OBJECT) return std::nullopt;
    std::optional<element> found;
    for (auto field : object(holder.get_object().value_unsafe())) {
        if (field.key != name) continue;
        if (found) return std::nullopt;
        found = field.value;
    }
    return found;
}

// As sole_member for two names at once, in one walk over the members: a document's keys lie
// between long texts, and each one read is a trip to memory.
std::pair<std::optional<element>, std::optional<element>> sole_members(element holder, std::string_view first,
                                                                       std::string_view second) {
    if (holder.type() != element_type::OBJECT) return {};
    std::optional<element> found[2];
    bool repeated[2] = {false, false};
    for (auto field : object(holder.get_object().value_unsafe())) {
        int which = field.key == first ? 0 : field.key == second ? 1 : -1;
        if (which < 0) continue;
        if (found[which]) repeated[which] = true;
        found[which] = field.value;
    }
    return {repeated[0] ? std::nullopt : found[0], repeated[1] ? std::nullopt : found[1]};
}

std::optional<array> array_member(element holder, std::string_view name) {
    auto value = sole_member(holder, name);
    if (!value || value->type() != element_type::ARRAY) return std::nullopt;
    return array(value->get_array().value_unsafe());
}

bool is_bool(std::optional<element> value, bool expected) {
    return value && value->type() == element_type::BOOL && value->get_bool().value_unsafe() == expected;
}

// Only a number written as the integer 1: 1.0 and 1e0 are floating-point numbers.
bool is_integer_one(std::optional<element> value) {
    if (!value) return false;
    if (value->type() == element_type::INT64) return value->get_int64().value_unsafe() == 1;
    if (value->type() == element_type::UINT64) return value->get_uint64().value_unsafe() == 1;
    return false;
}

Status check_source(element source) {
    auto privacy = sole_member(source, "privacy");
    if (!privacy || privacy->type() != element_type::OBJECT) return fail("A source is missing its privacy receipt.");
    if (!is_bool(sole_member(*privacy, "localOnly"), true) ||
        !is_bool(sole_member(*privacy, "remotePromptEligible"), false) ||
        !is_bool(sole_member(*privacy, "canDisconnectAndForget"), true))
        return fail("A source tried to weaken Lioro Local's privacy contract.");
    return done();
}

Status check_document(element document) {
    auto [local_only, body] = sole_members(document, "localOnly", "body");
    if (!is_bool(local_only, true))
        return fail(std::string(platform_texts::configured.document_not_local));
    if (!body || body->type() != element_type::STRING || body->get_string().value_unsafe().size() > max_body_bytes)
        return fail("A local document exceeded the bounded context limit.");
    return done();
}

}  // namespace

// The order of the tests is part of the contract: every source is judged before the documents
// are looked up, and a list's length before any of its entries.
Status validate_snapshot(element snapshot) {
    if (snapshot.type() != element_type::OBJECT) return fail("The vault snapshot must be a JSON object.");
    if (!is_integer_one(sole_member(snapshot, "schemaVersion")))
        return fail("The vault snapshot uses an unsupported schema version.");

    auto sources = array_member(snapshot, "sources");
    if (!sources) return fail("The vault snapshot is missing its source receipts.");
    if (sources->size() > max_sources) return fail("The vault snapshot contains too many sources.");
    for (element source : *sources)
        if (auto checked = check_source(source); !checked) return checked;

    auto documents = array_member(snapshot, "documents");
    if (!documents) return fail("The vault snapshot is missing its documents.");
    if (documents->size() > max_documents) return fail("The vault snapshot contains too many documents.");
    for (element document : *documents)
        if (auto checked = check_document(document); !checked) return checked;

    auto people = array_member(snapshot, "people");
    if (!people) return fail("The vault snapshot is missing its people list.");
    if (people->size() > max_people) return fail("The vault snapshot contains too many people records.");
    return done();
}

}  // namespace halvora::vault
