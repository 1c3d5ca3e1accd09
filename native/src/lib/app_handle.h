#pragma once
// What the shell hands every command: the way to the per-user folders. Each call resolves them
// anew and nothing is created by resolving.
#include <filesystem>
#include <functional>

#include "result.h"

namespace halvora {

// Whether a command may show the system's prompt to unlock the user's login keyring and wait for
// the answer. The window may: it runs on the session's display, where the prompt appears. The
// command-line tool may not: it can be started from an SSH login or with another display, or
// none, and would wait for a prompt nobody sees.
enum class UnlockPrompt { never, shown };

struct AppHandle {
    // The local data directory: on Linux $XDG_DATA_HOME or ~/.local/share, on Windows the
    // user's LocalAppData known folder; the identifier appended.
    std::function<Result<std::filesystem::path>()> local_data_dir;
    // Where the Linux vault key lives ($XDG_CONFIG_HOME or ~/.config, plus the identifier).
    // Windows has none: DPAPI keeps the user's key.
    std::function<Result<std::filesystem::path>()> config_dir;
    UnlockPrompt unlock_prompt = UnlockPrompt::never;
};

// The handle of the running user, read from the environment at every call.
AppHandle user_app_handle(UnlockPrompt unlock_prompt);

}  // namespace halvora
