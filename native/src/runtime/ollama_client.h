#pragma once
// The two blocking requests to the local Ollama service. Each builds its own client; a failure
// is one of four sentences, and the detail behind it (status, HTTP client error, JSON error) is
// dropped.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "runtime/ollama_wire.h"

namespace halvora::runtime {

// The service the product talks to; tests point the same code at their own port.
inline constexpr std::string_view ollama_address = "http://127.0.0.1:11434";
inline constexpr std::chrono::milliseconds reply_time_limit{300'000};

inline constexpr std::size_t model_list_body_cap = 262'144;
inline constexpr std::size_t reply_body_cap = 65'536;

inline constexpr std::string_view ollama_unreachable = "Lioro could not reach the local Ollama service.";
inline constexpr std::string_view model_list_unreadable = "Lioro could not read Ollama's local model list.";
inline constexpr std::string_view reply_unfinished = "Lioro's local model did not finish that reply.";
inline constexpr std::string_view reply_unreadable = "Lioro could not read the local model response.";

Result<std::vector<OllamaModel>> list_local_models(std::string_view address,
                                                   std::chrono::milliseconds limit);

// The `response` exactly as received; trimming is the caller's business.
Result<std::string> generate_reply(std::string_view address, std::chrono::milliseconds limit,
                                   std::string_view model, std::string_view system,
                                   std::string_view prompt);

}  // namespace halvora::runtime
