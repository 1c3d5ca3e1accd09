/*
 * Wipes vault keys when they are destroyed, writes key ids as lower-case hexadecimal, and provides
 * a keyring that answers no_keyring to every call.
 */
#include "vault/login_keyring.h"

#include <sodium.h>

namespace halvora::vault {

VaultKey::~VaultKey() { sodium_memzero(bytes.data(), bytes.size()); }

std::string key_id_text(const KeyId& id) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(id.size() * 2);
    // Each byte becomes two digits, high nibble first: 0x3a gives "3a", so a 16-byte id gives 32
    // characters.
    for (unsigned char byte : id) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

namespace {

class NoKeyring final : public LoginKeyring {
public:
    KeyringAnswer default_collection(bool& locked) override {
        // `locked` is set even here, so a caller never reads an unset value.
        locked = false;
        return KeyringAnswer::no_keyring;
    }
    KeyringAnswer unlock_default_collection() override { return KeyringAnswer::no_keyring; }
    KeyringAnswer lookup(const KeyId&, VaultKey&, bool) override { return KeyringAnswer::no_keyring; }
    KeyringAnswer store(const KeyId&, const VaultKey&) override { return KeyringAnswer::no_keyring; }
    KeyringAnswer remove(const KeyId&) override { return KeyringAnswer::no_keyring; }
};

}  // namespace

LoginKeyring& no_keyring() {
    static NoKeyring none;
    return none;
}

}  // namespace halvora::vault
