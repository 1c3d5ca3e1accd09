#pragma once
// The vault file's life: where it lives, how a new snapshot replaces the old one through a
// temporary file, and how it is removed. Each call resolves everything anew and keeps nothing.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "lib/app_handle.h"
#include "lib/result.h"
#include "vault/file_system.h"
#include "vault/login_keyring.h"

namespace halvora::vault {

inline constexpr std::string_view vault_file_name = "lioro-local-vault.v1.dpapi";
inline constexpr std::string_view temporary_vault_file_name = "lioro-local-vault.v1.dpapi.tmp";
inline constexpr std::size_t max_plaintext_bytes = 12 * 1024 * 1024;  // "12 MB" to the user

// Every save and forget holds the data folder (DirectoryLock), and so do the key's export and
// import, so that two windows never interleave their steps on the one temporary file or race to
// make the first key, and a key is never carried halfway through a save that makes or moves it.
// A holder keeps it for one durable write of at most 12 MiB; waiting much longer means it is
// stuck.
inline constexpr auto folder_lock_patience = std::chrono::seconds(10);

Result<std::filesystem::path> vault_path(const AppHandle& app);

// As the commands, with the file system and the login keyring given (tests pass ones that fail
// or stop on cue).
Result<std::string> load_vault(const AppHandle& app, FileSystem& fs, LoginKeyring& keyring);
Status save_vault(const AppHandle& app, FileSystem& fs, simdjson::dom::element snapshot, LoginKeyring& keyring);
// What a forget leaves of the vault's key: nothing, or a login keyring item that goes once the
// keyring is unlocked (at the next start or save that finds it so).
enum class KeyLeft { none, until_unlocked };
Result<KeyLeft> forget_vault(const AppHandle& app, FileSystem& fs, LoginKeyring& keyring);

}  // namespace halvora::vault
