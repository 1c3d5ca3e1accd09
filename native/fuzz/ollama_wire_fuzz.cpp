// The model service's answers, read from any body. What a reader takes, written back as the
// service would send it, reads as the same value; the generate request built from any three
// texts reads back with those texts.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/ollama_wire.h"

using namespace halvora;
using namespace halvora::runtime;

namespace {

simdjson::dom::parser reader;

std::string tags_body(const std::vector<OllamaModel>& models) {
    json::Array listed;
    for (const auto& model : models) listed.push_back(json::Object{{"name", model.name}, {"size", model.size}});
    std::string body;
    json::write_compact(body, json::Object{{"models", std::move(listed)}}, json::MemberOrder::as_given);
    return body;
}

std::string_view member(simdjson::dom::element request, std::string_view name) {
    std::string_view text;
    FUZZ_REQUIRE(request[name].get(text) == simdjson::SUCCESS);
    return text;
}

void check_request(std::string_view input) {
    // Three texts, split at the first two line feeds.
    const std::size_t first = input.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second == std::string_view::npos) return;
    const std::string_view model = input.substr(0, first);
    const std::string_view system = input.substr(first + 1, second - first - 1);
    const std::string_view prompt = input.substr(second + 1);

    const std::string body = generate_request_body(model, system, prompt);
    auto request = json::parse(reader, body);
    // Bytes that are not UTF-8 pass through unchanged, and no reader takes them back.
    if (!simdjson::validate_utf8(input.data(), input.size())) {
        FUZZ_REQUIRE(!request);
        return;
    }
    FUZZ_REQUIRE(request);
    FUZZ_REQUIRE(fuzz::members_sorted(*request));
    FUZZ_REQUIRE(member(*request, "model") == model);
    FUZZ_REQUIRE(member(*request, "system") == system);
    FUZZ_REQUIRE(member(*request, "prompt") == prompt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);

    if (auto models = read_ollama_tags(body)) {
        auto again = read_ollama_tags(tags_body(*models));
        FUZZ_REQUIRE(again && *again == *models);
    }
    if (auto reply = read_generate_response(body)) {
        std::string written;
        json::write_compact(written, json::Object{{"response", *reply}, {"done", true}}, json::MemberOrder::as_given);
        auto again = read_generate_response(written);
        FUZZ_REQUIRE(again && *again == *reply);
    }
    check_request(body);
    return 0;
}
