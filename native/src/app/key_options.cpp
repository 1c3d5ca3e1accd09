#include "app/key_options.h"

#include <filesystem>

#include "lib/app_handle.h"
#include "vault/file_system.h"
#include "vault/key_transfer.h"
#include "vault/login_keyring.h"

namespace halvora {

bool is_key_option(std::string_view argument) {
    return argument == export_key_option || argument == import_key_option;
}

Result<std::string> run_key_option(std::string_view option, std::string_view file) {
    const bool exporting = option == export_key_option;
    const std::filesystem::path key_file(std::u8string(file.begin(), file.end()));
    auto& fs = vault::system_file_system();
    const auto app = user_app_handle(UnlockPrompt::never);
    auto& keyring = vault::system_keyring(app.unlock_prompt);
    const Status moved = exporting ? vault::export_vault_key(app, fs, key_file, keyring)
                                   : vault::import_vault_key(app, fs, key_file, keyring);
    if (!moved) return moved.failure();
    if (!exporting) return std::string("The vault's key is in your login keyring: the vault opens here.");
    return "The vault's key is in " + std::string(file) +
           ": carry it with the vault file, as you would a password, and delete it once the key is in.";
}

}  // namespace halvora
