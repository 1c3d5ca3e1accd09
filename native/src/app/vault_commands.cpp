#include "app/vault_commands.h"

#include "vault/vault_store.h"

namespace halvora::vault {

Result<std::string> load_vault(const AppHandle& app) {
    return load_vault(app, system_file_system(), system_keyring(app.unlock_prompt));
}

Status save_vault(const AppHandle& app, simdjson::dom::element snapshot) {
    return save_vault(app, system_file_system(), snapshot, system_keyring(app.unlock_prompt));
}

Status forget_vault(const AppHandle& app) { return forget_vault(app, system_file_system()); }

}  // namespace halvora::vault
