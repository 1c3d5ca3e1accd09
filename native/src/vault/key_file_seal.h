#pragma once
// The Linux seal's own terms: the key file it keeps in the config folder (apart from the data
// folder, so a copied vault carries no key) and the blob it writes, a version byte, a random
// nonce, then the XChaCha20-Poly1305 ciphertext with its tag.
#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace halvora::vault
