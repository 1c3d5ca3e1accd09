#pragma once
// What the shell hands every command: the way to the per-user folders. Each call resolves them
// anew and nothing is created by resolving.
#include <filesystem>
#include <functional>

#include "result.h"

namespace halvora {

struct AppHandle {
    // The local data directory: on Linux $XDG_DATA_HOME or ~/.local/share, on Windows the
    // user's LocalAppData known folder; the identifier appended.
    std::function<Result<std::filesystem::path>()> local_data_dir;
    // Where the Linux vault key lives ($XDG_CONFIG_HOME or ~/.config, plus the identifier).
    // Windows has none: DPAPI keeps the user's key.
    std::function<Result<std::filesystem::path>()> config_dir;
};

// The handle of the running user, read from the environment at every call.
AppHandle user_app_handle();

}  // namespace halvora
