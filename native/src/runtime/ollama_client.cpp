/*
 * Wraps the two Ollama endpoints over call_loopback. Each one appends its path to the given
 * address, caps the body and maps the outcome to a fixed failure sentence. A request fault and an
 * oversized body give different sentences, but an oversized body shares its sentence with a body
 * whose JSON fails to read.
 */
#include "runtime/ollama_client.h"

#include "runtime/loopback_http.h"

namespace halvora::runtime {

Result<std::vector<OllamaModel>> list_local_models(std::string_view address,
                                                   std::chrono::milliseconds limit) {
    // With no JSON body, call_loopback sends a GET; the list body may reach 262,144 bytes before
    // it counts as oversized.
    const CallOutcome outcome = call_loopback(LoopbackCall{
        std::string(address) + "/api/tags", std::nullopt, limit, model_list_body_cap});
    if (outcome.fault == CallFault::request) return fail(std::string(ollama_unreachable));
    if (outcome.fault == CallFault::oversized_body) return fail(std::string(model_list_unreadable));
    auto models = read_ollama_tags(outcome.body);
    if (!models) return fail(std::string(model_list_unreadable));
    return std::move(*models);
}

Result<std::string> generate_reply(std::string_view address, std::chrono::milliseconds limit,
                                   std::string_view model, std::string_view system,
                                   std::string_view prompt) {
    const std::string body = generate_request_body(model, system, prompt);
    // Passing the body makes call_loopback send a POST with a JSON content type and length.
    const CallOutcome outcome = call_loopback(
        LoopbackCall{std::string(address) + "/api/generate", body, limit, reply_body_cap});
    if (outcome.fault == CallFault::request) return fail(std::string(reply_unfinished));
    if (outcome.fault == CallFault::oversized_body) return fail(std::string(reply_unreadable));
    auto reply = read_generate_response(outcome.body);
    if (!reply) return fail(std::string(reply_unreadable));
    return std::move(*reply);
}

}  // namespace halvora::runtime
