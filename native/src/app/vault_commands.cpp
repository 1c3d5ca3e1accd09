#include "app/vault_commands.h"

#include "vault/vault_store.h"

namespace halvora::vault {

Result<std::string> load_vault(const AppHandle& app) {
    return load_vault(app, system_file_system(), system_keyring(app.unlock_prompt));
}

Status save_vault(const AppHandle& app, simdjson::dom::element snapshot) {
    return save_vault(app, system_file_system(), snapshot, system_keyring(app.unlock_prompt));
}

Result<std::string> forget_vault(const AppHandle& app) {
    auto left = forget_vault(app, system_file_system(), system_keyring(app.unlock_prompt));
    if (!left) return left.failure();
    return std::string(*left == KeyLeft::until_unlocked ? forgotten_key_awaits_unlock : "null");
}

}  // namespace halvora::vault
