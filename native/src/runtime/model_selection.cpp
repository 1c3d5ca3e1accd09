/*
 * Picks the Ollama model tag to use from a listed set. The environment override is tried first,
 * then each approved tag in array order. A model counts only when its size is nonzero and its name
 * holds no "cloud" substring.
 */
#include "runtime/model_selection.h"

#include <cstdlib>

#include "runtime/unicode_text.h"

namespace halvora::runtime {
namespace {

// An empty download stub and a cloud-hosted proxy model cannot answer privately on this PC.
bool usable(const OllamaModel& model) {
    // The substring test matches "cloud" anywhere in the name, so a tag like "x-cloud:latest" is
    // rejected as well.
    return model.size != 0 && model.name.find("cloud") == std::string::npos;
}

std::optional<std::string> first_usable_named(const std::vector<OllamaModel>& models,
                                              std::string_view tag) {
    for (const auto& model : models)
        if (usable(model) && model.name == tag) return model.name;
    return std::nullopt;
}

std::optional<std::string> model_override() {
    const char* value = std::getenv(model_override_variable);
    // A value that is not valid UTF-8 is treated as if the variable were unset.
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> select_model(const std::vector<OllamaModel>& models) {
    // An override that names no usable listed model is not an error: the approved tags are then
    // tried as though none were set.
    if (auto wanted = model_override())
        if (auto chosen = first_usable_named(models, *wanted)) return chosen;
    for (std::string_view tag : approved_models)
        if (auto chosen = first_usable_named(models, tag)) return chosen;
    return std::nullopt;
}

}  // namespace halvora::runtime
