#include "runtime/local_prompt.h"

#include "runtime/model_selection.h"
#include "runtime/ollama_client.h"
#include "runtime/runtime_discovery.h"
#include "runtime/unicode_text.h"

namespace halvora::runtime {
namespace {

// Why no Ollama model can answer: the sidecar, when complete, is refused by its execution
// gate, which never opens in this version.
Failure no_model_failure(const AppHandle& app) {
    auto sidecar = locate_runtime(app);
    if (!sidecar) return sidecar.failure();
    if (sidecar_file_present(sidecar->executable) && sidecar_file_present(sidecar->model))
        return fail(std::string(sidecar_gate_closed));
    return fail(std::string(no_approved_model));
}

}  // namespace

std::string build_prompt_text(std::string_view prompt, std::string_view context) {
    const std::string_view trimmed_context = trim_white_space(context);
    if (trimmed_context.empty()) return std::string(prompt);
    std::string text;
    text.reserve(context_preamble.size() + trimmed_context.size() + prompt.size() + 20);
    text.append(context_preamble).append("\n\n");
    text.append(trimmed_context).append("\n\n");
    text.append("User message:\n").append(trim_white_space(prompt));
    return text;
}

Result<std::string> run_local_prompt(const AppHandle& app, std::string_view prompt,
                                     std::string_view context, const RuntimeSettings& settings) {
    // Both limits hold before anything is asked, so an over-long message is refused even
    // with Ollama stopped.
    if (prompt.size() > prompt_byte_limit || trim_white_space(prompt).empty())
        return fail(std::string(prompt_outside_limit));
    if (context.size() > context_byte_limit) return fail(std::string(context_over_limit));

    auto models = list_local_models(settings.ollama_address, settings.prompt_list_limit);
    if (!models) return models.failure();
    const std::optional<std::string> model = select_model(*models);
    if (!model) return no_model_failure(app);

    auto reply = generate_reply(settings.ollama_address, settings.reply_limit, *model,
                                system_prompt, build_prompt_text(prompt, context));
    if (!reply) return reply.failure();
    const std::string_view trimmed = trim_white_space(*reply);
    if (trimmed.empty() || trimmed.size() > reply_byte_limit) return fail(std::string(reply_invalid));
    return std::string(trimmed);
}

}  // namespace halvora::runtime
