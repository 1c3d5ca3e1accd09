#include "app/runtime_commands.h"

#include "runtime/local_prompt.h"
#include "runtime/platform_facts.h"
#include "runtime/runtime_discovery.h"
#include "vault/user_seal.h"
#include "vault/vault_store.h"

namespace halvora::runtime {
namespace {

// The key that protects this user's vault: the one that sealed the vault in place, or with none
// yet, the one its first save would use. On Linux that is the login keyring's where one answers
// (asked without a prompt, within its deadline), else the key file's; DPAPI on Windows.
std::string_view encryption_mode(const AppHandle& app) {
    auto path = vault::vault_path(app);
    if (!path) return platform_facts().encryption_mode;
    const vault::UserSeal seal(app, vault::system_file_system(), *path, vault::system_keyring(app.unlock_prompt));
    return seal.protection() == vault::UserSeal::Protection::login_keyring ? linux_keyring_encryption_mode
                                                                           : platform_facts().encryption_mode;
}

}  // namespace

Result<json::Value> platform_status(const AppHandle& app) {
    return platform_status(app, RuntimeSettings{}, encryption_mode(app));
}

Result<std::string> run_local_prompt(const AppHandle& app, std::string prompt, std::string context) {
    return run_local_prompt(app, prompt, context, RuntimeSettings{});
}

}  // namespace halvora::runtime
