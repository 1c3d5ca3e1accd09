#include "app_handle.h"

#include <cstdlib>

#include "app_info.h"

namespace halvora {
namespace {

// An XDG base directory: the variable when it holds an absolute path, else HOME plus the
// fallback. A relative value is ignored, as the XDG rules ask.
Result<std::filesystem::path> xdg_dir(const char* variable, const char* home_fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return std::filesystem::path(value) / app_info::identifier;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return fail("no home directory");
    return std::filesystem::path(home) / home_fallback / app_info::identifier;
}

}  // namespace

AppHandle user_app_handle(UnlockPrompt unlock_prompt) {
    return AppHandle{
        [] { return xdg_dir("XDG_DATA_HOME", ".local/share"); },
        [] { return xdg_dir("XDG_CONFIG_HOME", ".config"); },
        unlock_prompt,
    };
}

}  // namespace halvora
