#pragma once
// What travels to and from the Ollama service: the generate request body, and strict readers
// of the two answers. A listed member that is missing, mistyped or repeated makes the whole
// answer unreadable; members not listed are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::runtime {

struct OllamaModel {
    std::string name;
    std::uint64_t size = 0;
    bool operator==(const OllamaModel&) const = default;
};

// The /api/tags answer (`OllamaTags`): its `models` in Ollama's order.
std::optional<std::vector<OllamaModel>> read_ollama_tags(std::string_view body);

// The /api/generate answer (`OllamaGenerateResponse`): its `response`, untouched.
std::optional<std::string> read_generate_response(std::string_view body);

// The indented, name-ordered JSON body of one non-streamed generate request.
std::string generate_request_body(std::string_view model, std::string_view system,
                                  std::string_view prompt);

}  // namespace halvora::runtime
