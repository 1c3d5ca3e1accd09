#pragma once
// The fixed facts one build reports about its platform, the Windows and the Linux ones side by
// side; each build's own file (platform_facts.<platform>.cpp) names its own.
#include <string_view>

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
// then the key file's mode, and this one the keyring's (app/runtime_commands.cpp picks one).
inline constexpr std::string_view linux_keyring_encryption_mode = "linux_login_keyring_xchacha20poly1305";

const PlatformFacts& platform_facts();

}  // namespace halvora::runtime
