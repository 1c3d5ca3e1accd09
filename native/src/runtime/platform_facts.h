#pragma once
// The fixed facts one build reports about its platform, the Windows and the Linux ones side by
// side; each build's own file (platform_facts.<platform>.cpp) names its own.
#include <string_view>

#include "lib/app_handle.h"

namespace halvora::runtime {

struct PlatformFacts {
    std::string_view os;
    bool windows;
    bool persistence_available;
    std::string_view encryption_mode;
    // The sidecar executable's file name inside the `runtime` folder.
    std::string_view sidecar_executable;
};

inline constexpr PlatformFacts windows_facts{"windows", true, true, "windows_dpapi_current_user", "llama-cli.exe"};
inline constexpr PlatformFacts linux_facts{"linux", false, true, "linux_user_key_xchacha20poly1305", "llama-cli"};
// On Linux the vault key lives in the login keyring where one answers; `encryption_mode` above is
// then the key file's mode, and this one the keyring's.
inline constexpr std::string_view linux_keyring_encryption_mode = "linux_login_keyring_xchacha20poly1305";

const PlatformFacts& platform_facts();

// The protection in force for this user's vault: on Windows always the constant; on Linux the
// one that seals the vault in place, or with no vault yet, the one its first save would use.
// Never prompts; asks the keyring within its deadline.
std::string_view encryption_mode(const AppHandle& app);

}  // namespace halvora::runtime
