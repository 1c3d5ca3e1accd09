#pragma once
// The Linux seal's own terms: the key file it keeps in the config folder where no login keyring
// answers (apart from the data folder, so a copied vault carries no key) and the blob it writes,
// a version byte (and for a keyring key, its key id), a random nonce, then the
// XChaCha20-Poly1305 ciphertext with its tag.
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
    // The login keyring (login_keyring.h). A keyring-sealed vault opens with the keyring's key
    // only, and never gets a new key.
    keyring_unavailable = 17,       // a keyring-sealed vault, and no keyring answers (no bus, service or default collection)
    keyring_locked = 18,            // the login keyring stayed locked: prompt dismissed, or not for this caller (halvora-invoke)
    keyring_key_missing = 19,       // a keyring-sealed vault whose key is not in this login keyring
    keyring_timed_out = 20,         // the keyring did not answer within its deadline (a hung service)
    keyring_failed = 21,            // the keyring refused or failed otherwise
    keyring_key_mismatch = 22,      // a key stored in the keyring read back different
    keyring_key_wrong_length = 23,  // the keyring's item does not hold exactly 32 bytes
};

// What the user can do about a keyring code, written between the seal's sentence and its code:
// "The current-user seal could not open the vault: unlock your login keyring (error 18)."
inline constexpr std::string_view keyring_hint(SealCode code) {
    switch (code) {
        case SealCode::keyring_unavailable: return "it is sealed in a login keyring, and none answers in this session";
        case SealCode::keyring_locked: return "unlock your login keyring, then try again";
        case SealCode::keyring_key_missing: return "your login keyring holds no key for it";
        case SealCode::keyring_timed_out: return "your login keyring did not answer in time";
        case SealCode::keyring_failed: return "your login keyring refused the vault's key";
        case SealCode::keyring_key_mismatch: return "your login keyring gave back another key";
        case SealCode::keyring_key_wrong_length: return "your login keyring holds a damaged key for it";
        default: return {};
    }
}

inline constexpr std::string_view key_file_name = "vault.key";
inline constexpr std::size_t key_bytes = 32;
// Blob versions: 1 sealed with the key file, 2 with a key kept in the login keyring, whose
// 16-byte key id follows the version byte. The cipher authenticates the version byte, and for
// version 2 the key id as well.
inline constexpr unsigned char seal_version = 1;
inline constexpr unsigned char keyring_seal_version = 2;
// Version byte, nonce, and the tag the ciphertext carries.
inline constexpr std::size_t seal_overhead = 1 + 24 + 16;
inline constexpr std::size_t keyring_seal_overhead = seal_overhead + 16;

}  // namespace halvora::vault
