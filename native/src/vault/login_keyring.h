#pragma once
// The user's login keyring (the freedesktop Secret Service: GNOME Keyring, KWallet), where the
// Linux seal keeps the vault key as DPAPI keeps the user's key on Windows: encrypted with the
// user's login password, unlocked at login. One item per key, in the default collection, under
// a schema named after the app id whose one attribute is a random key id; nothing in it says
// anything about the user.
//
// The real one (login_keyring.linux.cpp) speaks libsecret. Every call that cannot prompt has a
// deadline (keyring_deadline); the one call that may show the system's unlock prompt has none,
// since libsecret never returns from a call cancelled while its prompt is open, and is made
// only for a caller that can show the prompt (UnlockPrompt::shown, lib/app_handle.h). Each
// conversation opens a fresh connection to the service, so a daemon that died and came back is
// found again. Tests pass a keyring of their own.
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "lib/app_handle.h"

namespace halvora::vault {

inline constexpr std::size_t keyring_key_bytes = 32;
inline constexpr std::size_t keyring_key_id_bytes = 16;
inline constexpr std::chrono::seconds keyring_deadline{3};
// The item's schema and its one attribute (the key id, in lower-case hexadecimal).
inline constexpr std::string_view keyring_schema_name = "app.halvora.local";
inline constexpr std::string_view keyring_key_id_attribute = "key-id";
inline constexpr std::string_view keyring_item_label = "Halvora Local vault key";

// 32 key bytes, wiped when it goes out of scope.
struct VaultKey {
    std::array<unsigned char, keyring_key_bytes> bytes{};
    VaultKey() = default;
    VaultKey(const VaultKey&) = default;
    VaultKey& operator=(const VaultKey&) = default;
    ~VaultKey();
};

using KeyId = std::array<unsigned char, keyring_key_id_bytes>;
std::string key_id_text(const KeyId& id);

enum class KeyringAnswer {
    ok,
    no_keyring,    // no session bus, no Secret Service on it, or no default collection
    locked,        // locked, and the unlock prompt was dismissed or is not for this caller
    missing,       // unlocked, and no item holds this key id
    timed_out,     // a call that cannot prompt got no answer within keyring_deadline
    failed,        // the service refused or failed otherwise
    wrong_length,  // the item holds something other than 32 bytes
};

class LoginKeyring {
public:
    virtual ~LoginKeyring() = default;
    // Whether a default collection answers. Never prompts. `locked` tells whether it is
    // locked now (only meaningful with ok).
    virtual KeyringAnswer default_collection(bool& locked) = 0;
    // Unlocks the default collection, showing the system's unlock prompt when it is locked and
    // the caller may show one. ok once it is unlocked.
    virtual KeyringAnswer unlock_default_collection() = 0;
    // The key of `id`. With `may_prompt`, a locked item or default collection is unlocked
    // through the system's prompt first.
    virtual KeyringAnswer lookup(const KeyId& id, VaultKey& key, bool may_prompt) = 0;
    // Stores `key` under `id` in the (unlocked) default collection. Never prompts.
    virtual KeyringAnswer store(const KeyId& id, const VaultKey& key) = 0;
    // Deletes the items of this app's schema that hold `id`, and no other app's item whatever
    // its attributes. ok once none is left (also when there was none); locked while the default
    // collection or such an item is locked. Never prompts.
    virtual KeyringAnswer remove(const KeyId& id) = 0;
};

// The session's Secret Service (libsecret), showing its unlock prompt for `prompt` shown only; on
// a platform without one, a keyring that never answers (no_keyring).
LoginKeyring& system_keyring(UnlockPrompt prompt);
// A keyring that is never there: the key file alone.
LoginKeyring& no_keyring();

}  // namespace halvora::vault
