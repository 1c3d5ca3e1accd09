#pragma once
// Which one of Ollama's models the companion speaks through: the user's override when it names
// a usable listed model, else the first approved tag, by rank, that a usable model matches.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ollama_wire.h"

namespace halvora::runtime {

inline constexpr const char* model_override_variable = "LIORO_LOCAL_MODEL";

inline constexpr std::array<std::string_view, 5> approved_models = {
    "local-lioro-desktop:latest", "local-lioro-deep:latest", "local-lioro-mobile:latest",
    "gemma4:12b",                 "gemma3:4b",
};

// Reads the override from the process environment at every call. Never fails.
std::optional<std::string> select_model(const std::vector<OllamaModel>& models);

}  // namespace halvora::runtime
