#pragma once
// The current user's seal over the vault plaintext, standing where Windows DPAPI stands on
// Windows: XChaCha20-Poly1305 under a random 32-byte key kept in a file only this account can
// read, in the config folder (apart from the data folder, so a copied vault carries no key).
// Never interactive; every failure carries a numeric code in the seal's sentences.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "lib/app_handle.h"
#include "lib/result.h"
#include "vault/file_system.h"

namespace halvora::vault {

// The codes written in "... (error N).". Their numbers are part of what a user may report to
// support: never renumber, only add.
enum class SealCode : std::uint32_t {
    key_folder_unresolved = 1,      // the config folder could not be resolved
    key_folder_not_created = 2,     // the key's folder could not be created
    key_is_link = 3,                // a symbolic link stands at the key path
    key_not_regular = 4,            // a directory, FIFO or device stands at the key path
    key_foreign_owner = 5,          // the key file belongs to another user
    key_shared = 6,                 // the key file grants group or other users any permission
    key_wrong_length = 7,           // the key file does not hold exactly 32 bytes
    key_unreadable = 8,             // the key file could not be opened or read
    key_missing = 9,                // opening, and there is no key: nothing here can open the vault
    key_withheld_vault_exists = 10, // sealing, no key, and a vault exists: a new key would orphan it
    key_not_written = 11,           // a new key could not be written into place
    crypto_unavailable = 12,        // libsodium could not start
    blob_too_short = 13,            // shorter than version, nonce and tag
    blob_unknown_version = 14,      // a blob version this build does not know
    blob_rejected = 15,             // authentication failed: another key, or damaged bytes
    plaintext_too_large = 16,       // more than one seal can hold
};

inline constexpr std::string_view key_file_name = "vault.key";
inline constexpr std::size_t key_bytes = 32;
inline constexpr unsigned char seal_version = 1;
// Version byte, nonce, and the tag the ciphertext carries.
inline constexpr std::size_t seal_overhead = 1 + 24 + 16;

class UserSeal {
public:
    // `vault_file` is consulted only to refuse making a key while a vault exists.
    UserSeal(const AppHandle& app, FileSystem& fs, std::filesystem::path vault_file);

    // Takes a stretch of final bytes; false when it cannot, which stops the seal.
    using Stretch = std::function<bool(std::string_view)>;

    // Appends the sealed blob to `out`; makes the user's key first when there is none yet.
    // With `ready`, `out`'s bytes and then the blob are handed to it in stretches, each as soon
    // as it is sealed, so that it can be written while the rest is being sealed; `out` is then
    // only the stretches' room, and keeps the last.
    Status protect(std::string_view plaintext, std::string& out, const Stretch& ready = {}) const;
    // Replaces `out` with the plaintext. Never makes a key.
    Status unprotect(std::string_view blob, std::string& out) const;
    // As unprotect, for the blob that fills `bytes` from `blob_start`, which then hold only
    // the plaintext (or nothing, wiped, when it does not open).
    Status unprotect_in_place(std::string& bytes, std::size_t blob_start) const;

private:
    const AppHandle& app_;
    FileSystem& fs_;
    std::filesystem::path vault_file_;
};

}  // namespace halvora::vault
