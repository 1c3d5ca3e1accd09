/*
 * Reads Ollama's JSON answers through simdjson's DOM under strict rules, and builds the generate
 * request body. Every reader asks for a member through sole_member, so a duplicated key fails the
 * same way as a missing one. as_object, sole_string and sole_size add type checks on top of it.
 * Each reader owns its own parser, so any text it returns is copied into a std::string before the
 * parser goes away.
 */
#include "runtime/ollama_wire.h"

#include "lib/json.h"

namespace halvora::runtime {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The one member called `name`; none when it is missing or occurs more than once.
std::optional<element> sole_member(object members, std::string_view name) {
    // The scan runs over every member rather than stopping at the first match, so a repeat
    // anywhere is caught; for example {"size":1,"size":2} yields none for "size".
    std::optional<element> found;
    for (auto member : members) {
        if (member.key != name) continue;
        if (found) return std::nullopt;
        found = member.value;
    }
    return found;
}

std::optional<object> as_object(element value) {
    object result;
    if (value.get_object().get(result) != simdjson::SUCCESS) return std::nullopt;
    return result;
}

std::optional<std::string_view> sole_string(object members, std::string_view name) {
    auto value = sole_member(members, name);
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
    return text;
}

// simdjson reads small non-negative integers as int64 and only larger ones as uint64; both
// are sizes. A fraction or a negative number is not.
std::optional<std::uint64_t> sole_size(object members, std::string_view name) {
    auto value = sole_member(members, name);
    if (!value) return std::nullopt;
    // Checking type() first ensures value_unsafe only ever reads a value of the kind it expects.
    if (value->type() == element_type::UINT64) return value->get_uint64().value_unsafe();
    if (value->type() == element_type::INT64) {
        const std::int64_t signed_value = value->get_int64().value_unsafe();
        // Here -1 is rejected while 0 is a valid size; a number written with a fraction, such as
        // 3.0, is neither INT64 nor UINT64, so it fails too.
        if (signed_value >= 0) return static_cast<std::uint64_t>(signed_value);
    }
    return std::nullopt;
}

std::optional<OllamaModel> read_model(element value) {
    auto members = as_object(value);
    if (!members) return std::nullopt;
    auto name = sole_string(*members, "name");
    auto size = sole_size(*members, "size");
    if (!name || !size) return std::nullopt;
    return OllamaModel{std::string(*name), *size};
}

}  // namespace

std::optional<std::vector<OllamaModel>> read_ollama_tags(std::string_view body) {
    simdjson::dom::parser parser;
    auto root = json::parse(parser, body);
    if (!root) return std::nullopt;
    auto members = as_object(*root);
    if (!members) return std::nullopt;
    auto listed = sole_member(*members, "models");
    simdjson::dom::array entries;
    if (!listed || listed->get_array().get(entries) != simdjson::SUCCESS) return std::nullopt;
    std::vector<OllamaModel> models;
    for (element entry : entries) {
        auto model = read_model(entry);
        // One malformed entry discards the whole list rather than being skipped.
        if (!model) return std::nullopt;
        models.push_back(std::move(*model));
    }
    return models;
}

std::optional<std::string> read_generate_response(std::string_view body) {
    simdjson::dom::parser parser;
    auto root = json::parse(parser, body);
    if (!root) return std::nullopt;
    auto members = as_object(*root);
    if (!members) return std::nullopt;
    auto response = sole_string(*members, "response");
    if (!response) return std::nullopt;
    return std::string(*response);
}

std::string generate_request_body(std::string_view model, std::string_view system,
                                  std::string_view prompt) {
    // The keys are written in name order. stream false asks for a single JSON answer, which
    // read_generate_response then reads as a whole.
    const json::Value request = json::Object{
        {"keep_alive", "10m"},
        {"model", model},
        {"options", json::Object{{"num_predict", 640}, {"temperature", 0.72}, {"top_p", 0.9}}},
        {"prompt", prompt},
        {"stream", false},
        {"system", system},
        {"think", false},
    };
    return json::write_indented(request);
}

}  // namespace halvora::runtime
