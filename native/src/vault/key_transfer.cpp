/*
 * Exports and imports the vault key through a file, each while holding the vault folder's lock so
 * that no save runs alongside. Export asks UserSeal for the key, then writes it to a newly made
 * file that is synced and closed, removing that file if any step fails. Import reads the file,
 * checks that it holds exactly 32 bytes, wipes the read buffer and hands the key to
 * UserSeal::put_key.
 */
#include "vault/key_transfer.h"

#include <cerrno>
#include <cstring>
#include <sodium.h>

#include "vault/user_seal.h"
#include "vault/vault_store.h"

namespace halvora::vault {
namespace {

// No data folder holds no vault, which the seal then says in its own words.
Status held_still(const DirectoryLock& lock) {
    // Any other lock error, EWOULDBLOCK after the full wait among them, is told as another window
    // saving.
    if (lock.held() || lock.error() == ENOENT || lock.error() == ENOTDIR) return done();
    return fail("Another window is saving the vault: try again once it is done.");
}

}  // namespace

Status export_vault_key(const AppHandle& app, FileSystem& fs, const std::filesystem::path& key_file,
                        LoginKeyring& keyring) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    const DirectoryLock lock(fs, path->parent_path(), folder_lock_patience);
    if (auto still = held_still(lock); !still) return still;
    VaultKey key;
    if (auto taken = UserSeal(app, fs, *path, keyring).take_key(key); !taken) return taken;
    const FileHandle file = fs.create(key_file, /*exclusive=*/true);
    if (file == no_file) {
        if (errno == EEXIST) return fail("A file named " + key_file.string() + " is already there: the key is never written over one.");
        return fail("The key's file " + key_file.string() + " could not be made.");
    }
    const std::string_view bytes(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size());
    const bool written = fs.write_all(file, bytes) && fs.sync(file);
    // The file is closed even after a failed write or sync, so the handle is not leaked; a partly
    // written key file is then removed.
    if (fs.close(file) && written) return done();
    fs.remove(key_file);
    return fail("The key's file " + key_file.string() + " could not be written.");
}

Status import_vault_key(const AppHandle& app, FileSystem& fs, const std::filesystem::path& key_file,
                        LoginKeyring& keyring) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    const DirectoryLock lock(fs, path->parent_path(), folder_lock_patience);
    if (auto still = held_still(lock); !still) return still;
    std::string bytes;
    if (!fs.read_all(key_file, bytes)) return fail("The key's file " + key_file.string() + " could not be read.");
    VaultKey key;
    // Any length other than 32, an empty file included, is refused; the read buffer is wiped
    // either way before returning.
    const bool whole = bytes.size() == key.bytes.size();
    if (whole) std::memcpy(key.bytes.data(), bytes.data(), key.bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    if (!whole) return fail("The file " + key_file.string() + " holds no vault key: a key is 32 bytes.");
    return UserSeal(app, fs, *path, keyring).put_key(key);
}

}  // namespace halvora::vault
