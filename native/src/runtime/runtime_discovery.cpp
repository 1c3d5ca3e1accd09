/*
 * Builds the platform status record that the page reads. locate_runtime derives the sidecar paths
 * from the local data directory, and sidecar_file_present checks them on disk. platform_status
 * combines them with an Ollama model list, and a selected Ollama tag outranks any sidecar. The
 * list call blocks for up to status_list_limit.
 */
#include "runtime/runtime_discovery.h"

#include "runtime/model_selection.h"
#include "runtime/platform_facts.h"

namespace halvora::runtime {

Result<SidecarPaths> locate_runtime(const AppHandle& app) {
    // An unset callback and one that yields no directory both give the same failure.
    if (!app.local_data_dir) return fail(std::string(runtime_dir_unresolved));
    auto data_dir = app.local_data_dir();
    if (!data_dir) return fail(std::string(runtime_dir_unresolved));
    return SidecarPaths{
        *data_dir / "runtime" / platform_facts().sidecar_executable,
        *data_dir / "models" / sidecar_model_name,
    };
}

bool sidecar_file_present(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

Result<json::Value> platform_status(const AppHandle& app, const RuntimeSettings& settings,
                                    std::string_view encryption_mode) {
    auto sidecar = locate_runtime(app);
    if (!sidecar) return sidecar.failure();

    // A failed list or a list with no usable model leaves tag empty; neither one fails the status.
    std::optional<std::string> tag;
    if (auto models = list_local_models(settings.ollama_address, settings.status_list_limit))
        tag = select_model(*models);

    const bool executable = sidecar_file_present(sidecar->executable);
    // The model file is checked only when the executable exists, so a lone model file reports
    // nothing.
    const bool sidecar_model = executable && sidecar_file_present(sidecar->model);

    // For example, no tag with the executable present gives bundled_llama_cpp, while any tag gives
    // ollama_loopback whatever the files are.
    const char* provider = tag          ? "ollama_loopback"
                           : executable ? "bundled_llama_cpp"
                                        : "unavailable";
    json::Value model_name = tag             ? json::Value(*tag)
                             : sidecar_model ? json::Value(sidecar_model_name)
                                             : json::Value(nullptr);
    const PlatformFacts& facts = platform_facts();
    return json::Value(json::Object{
        {"os", facts.os},
        {"windows", facts.windows},
        {"persistenceAvailable", facts.persistence_available},
        {"encryptionMode", encryption_mode.empty() ? facts.encryption_mode : encryption_mode},
        {"networkAccess", "frontend_blocked_backend_loopback_only"},
        {"sidecarFound", executable || tag.has_value()},
        {"modelConfigured", sidecar_model || tag.has_value()},
        {"runtimeProvider", provider},
        {"modelName", std::move(model_name)},
    });
}

}  // namespace halvora::runtime
