#pragma once
// The llama.cpp sidecar is only ever looked for, never started, and the platform status record
// that tells the page which runtime a chat message would use.
#include <filesystem>

#include "lib/app_handle.h"
#include "lib/json.h"
#include "lib/result.h"
#include "runtime/runtime_settings.h"

namespace halvora::runtime {

inline constexpr std::string_view runtime_dir_unresolved =
    "Lioro could not resolve its private runtime directory.";
inline constexpr std::string_view sidecar_model_name = "active.gguf";

struct SidecarPaths {
    std::filesystem::path executable;
    std::filesystem::path model;
};

// Builds the two paths under the local data directory; touches nothing on disk.
Result<SidecarPaths> locate_runtime(const AppHandle& app);

// An existing regular file, links followed. Anything unreadable counts as absent.
bool sidecar_file_present(const std::filesystem::path& path);

// The nine members in their fixed order. Fails only when the data directory is unresolved;
// an Ollama failure leaves the record to the sidecar alone.
// `encryption_mode` names the vault's protection in force; empty, the platform's own constant.
Result<json::Value> platform_status(const AppHandle& app, const RuntimeSettings& settings,
                                    std::string_view encryption_mode = {});

}  // namespace halvora::runtime
