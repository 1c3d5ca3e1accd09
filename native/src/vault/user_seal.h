#pragma once
// The current user's seal over the vault plaintext: only this account can open what it seals.
// On Windows it is DPAPI (user_seal.win32.cpp); on Linux XChaCha20-Poly1305 under a key kept in
// the user's login keyring, or, where no keyring answers, in a key file only this account can
// read (user_seal.linux.cpp, key_file_seal.h, login_keyring.h). DPAPI is never interactive; on
// Linux a locked login keyring may show the system's unlock prompt. Every failure carries a
// numeric code in the seal's sentences.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "lib/app_handle.h"
#include "lib/result.h"
#include "vault/file_system.h"
#include "vault/login_keyring.h"

namespace halvora::vault {

class UserSeal {
public:
    // On Linux `vault_file` tells which key seals the vault in place (its blob's version and key
    // id), and a key is never made while a vault exists; the Windows seal needs neither it, nor
    // the folders, nor a keyring.
    UserSeal(const AppHandle& app, FileSystem& fs, std::filesystem::path vault_file, LoginKeyring& keyring);

    // What protects the vault: the one in place, or where there is none, the one a save would
    // use now. Never prompts.
    enum class Protection { windows_dpapi, key_file, login_keyring };
    Protection protection() const;

    // Takes a stretch of final bytes; false when it cannot, which stops the seal.
    using Stretch = std::function<bool(std::string_view)>;

    // Appends the sealed blob to `out`; makes the user's key first when there is none yet (a new
    // keyring key is kept by before_replace).
    // With `ready`, `out`'s bytes and then the blob are handed to it in stretches, each as soon
    // as it is sealed, so that it can be written while the rest is being sealed; `out` is then
    // only the stretches' room, and keeps the last.
    Status protect(std::string_view plaintext, std::string& out, const Stretch& ready = {}) const;
    // Replaces `out` with the plaintext. Never makes a key.
    Status unprotect(std::string_view blob, std::string& out) const;
    // As unprotect, for the blob that fills `bytes` from `blob_start`, which then hold only
    // the plaintext (or nothing, wiped, when it does not open).
    Status unprotect_in_place(std::string& bytes, std::size_t blob_start) const;

    // Once what protect sealed is whole and flushed in the temporary file, before it moves into
    // place: a new vault's key, made by protect, goes into the login keyring only now, so that a
    // save whose file could not be written keeps no key for it. A failure stops the save there.
    Status before_replace() const;

    // Once what protect sealed is durably in place: a key file whose key has moved into the
    // login keyring (the vault now names the keyring's key) is removed. False when it could not
    // be; the vault opens all the same, and the next save tries again.
    bool after_replace() const;

    // Forgetting the vault, with the data folder held. Before its files go, note_forgotten_keys
    // notes the keyring keys of the vault and of a temporary file beside it as loose (and, where
    // the keyring is unlocked, the copy that a move which never finished stored of the key
    // file's key). Once they are gone, forget_key removes the key file and every loose key that
    // the keyring lets go: true when one stays until the keyring is unlocked (the next start or
    // save with it unlocked removes it).
    Status note_forgotten_keys() const;
    Result<bool> forget_key() const;

    // Removes from the login keyring the loose keys (vault/loose_keys.h) that the vault in place
    // does not name, where the keyring is unlocked; never prompts. Called with the data folder
    // held. True when a loose key is left; loose_keys_noted says whether there is any.
    bool remove_loose_keys() const;
    bool loose_keys_noted() const;

    // Carrying the vault to another computer with its key (the README's move): take_key gives
    // the key of the vault in place from the login keyring; put_key keeps a key carried here in
    // this login keyring, under the id the vault names, once it is seen to open the vault. Only
    // a keyring-sealed vault has a key to carry: a key-file vault's key is its file, and DPAPI's
    // stays with the Windows account.
    Status take_key(VaultKey& key) const;
    Status put_key(const VaultKey& key) const;

private:
    const AppHandle& app_;
    FileSystem& fs_;
    std::filesystem::path vault_file_;
    LoginKeyring& keyring_;
    // Set by protect when it sealed with the keyring's copy of the key file's key.
    mutable bool key_file_moved_ = false;
    // Set by protect when it sealed with a new key that the keyring does not hold yet.
    mutable bool new_key_to_keep_ = false;
    mutable VaultKey new_key_;
    mutable KeyId new_key_id_{};
};

}  // namespace halvora::vault
