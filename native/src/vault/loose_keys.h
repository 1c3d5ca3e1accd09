#pragma once
// The ids of vault keys that may stand in the login keyring with no vault left that they open: a
// new key's, noted before it is stored (a save cut short after the store leaves it there), and a
// forgotten vault's, noted before the vault goes (its item can only go while the keyring is
// unlocked). Kept in the data folder beside the vault, one id a line in hexadecimal: an id tells
// nothing of its key. An id leaves the list once its item is gone from the keyring, or once the
// vault in place names it (UserSeal::remove_loose_keys).
#include <filesystem>
#include <string_view>
#include <vector>

#include "vault/file_system.h"
#include "vault/login_keyring.h"

namespace halvora::vault {

inline constexpr std::string_view loose_keys_file_name = "lioro-local-vault.v1.loose-keys";

// The ids noted in `folder`; none when there is no list (a line that is no id is passed over).
std::vector<KeyId> read_loose_keys(FileSystem& fs, const std::filesystem::path& folder);
// Adds `ids` to the list, durably. False when the list could not be written.
bool note_loose_keys(FileSystem& fs, const std::filesystem::path& folder, const std::vector<KeyId>& ids);
// Makes `ids` the whole list, durably; an empty list removes the file.
bool keep_loose_keys(FileSystem& fs, const std::filesystem::path& folder, const std::vector<KeyId>& ids);

}  // namespace halvora::vault
