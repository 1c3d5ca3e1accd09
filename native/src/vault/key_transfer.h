#pragma once
// The vault's key carried to another computer in a file of its own, beside a copy of the vault
// file: taken out of the login keyring on the old computer, put into the new one's. The key
// passes only between the keyring and that file, never through a terminal or a log; the file
// is made for this user only and never written over.
#include <filesystem>

#include "lib/app_handle.h"
#include "lib/result.h"
#include "vault/file_system.h"
#include "vault/login_keyring.h"

namespace halvora::vault {

// Both hold the vault's folder as a save does (folder_lock_patience, vault_store.h).
// Writes the key of the vault in place into `key_file`, a file that must not exist yet, once it
// is seen to open the vault.
Status export_vault_key(const AppHandle& app, FileSystem& fs, const std::filesystem::path& key_file,
                        LoginKeyring& keyring);
// Reads a key from `key_file` and, once it opens the vault in place, keeps it in the login
// keyring under the vault's key id.
Status import_vault_key(const AppHandle& app, FileSystem& fs, const std::filesystem::path& key_file,
                        LoginKeyring& keyring);

}  // namespace halvora::vault
