#include "vault/vault_store.h"

#include <cerrno>
#include <sodium.h>

#include "lib/json.h"
#include "vault/snapshot_contract.h"
#include "vault/user_seal.h"
#include "vault/vault_envelope.h"

namespace halvora::vault {
namespace {

// The commands run one at a time on one thread. Their large buffers live on between calls:
// touching 12 MiB of fresh memory costs more here than writing it to the disk.
struct Scratch {
    std::string plaintext;
    // Room for the stretches of the sealed file being written. Wiped too: a forget may leave its
    // key in a locked keyring for a while, and a copy left in memory would still open with it.
    std::string file_bytes;
    json::PrivateParser parser;
};

Scratch& scratch() {
    thread_local Scratch buffers;
    return buffers;
}

void wipe(std::string& bytes) { sodium_memzero(bytes.data(), bytes.size()); }

// At the end of every command the scratch holds none of the user's words, only its capacity.
// After an oversized snapshot or file it does not keep its peak for the whole session either.
// Nor does the stack below the command's frame, where the cipher and the parser leave pieces
// of the text they worked on.
struct ScratchWipe {
    Scratch& buffers;
    ~ScratchWipe() {
        sodium_stackzero(64 * 1024);
        buffers.parser.wipe();
        for (std::string* buffer : {&buffers.plaintext, &buffers.file_bytes}) {
            wipe(*buffer);
            buffer->clear();
            if (buffer->capacity() > 2 * max_plaintext_bytes) std::string().swap(*buffer);
        }
    }
};

// Removed, or not there to begin with.
bool remove_if_present(FileSystem& fs, const std::filesystem::path& file) {
    return fs.remove(file) || errno == ENOENT;
}

// Links are followed; a path whose attributes cannot be read names nothing.
bool names_regular_file(const std::filesystem::path& path) {
    std::error_code unreadable;
    return std::filesystem::is_regular_file(path, unreadable);
}

// The vault in place, or null when there is none.
Result<std::string> open_vault(const AppHandle& app, FileSystem& fs, LoginKeyring& keyring,
                               const std::filesystem::path& path) {
    if (!names_regular_file(path)) return std::string("null");

    Scratch& buffers = scratch();
    ScratchWipe wipe_when_done{buffers};
    // The file is read into the buffer that is handed over whole and opened where it lies. The
    // read leaves room for the parser's padding, so the text is parsed there too; a refused one
    // is wiped.
    std::string plaintext;
    auto refuse = [&plaintext](std::string message) {
        wipe(plaintext);
        return fail(std::move(message));
    };
    if (!fs.read_all(path, plaintext)) return refuse("Lioro could not read the encrypted vault.");
    if (auto opened = open_envelope_in_place(UserSeal(app, fs, path, keyring), plaintext); !opened)
        return refuse(opened.message());
    if (plaintext.size() > max_plaintext_bytes) return refuse("The decrypted local vault exceeded Lioro's size limit.");

    auto snapshot = buffers.parser.parse_in_place(plaintext);
    if (!snapshot) return refuse("Lioro could not decode the encrypted local vault.");
    if (auto valid = validate_snapshot(*snapshot); !valid) return refuse(valid.message());
    // What was stored is already the compact form with members by name.
    return plaintext;
}

Result<KeyLeft> forgotten_key(const UserSeal& seal) {
    auto left = seal.forget_key();
    if (!left) return left.failure();
    return *left ? KeyLeft::until_unlocked : KeyLeft::none;
}

}  // namespace

Result<std::filesystem::path> vault_path(const AppHandle& app) {
    if (!app.local_data_dir) return fail("Lioro could not resolve its private local-data directory.");
    auto directory = app.local_data_dir();
    if (!directory || directory->empty()) return fail("Lioro could not resolve its private local-data directory.");
    return *directory / vault_file_name;
}

Result<std::string> load_vault(const AppHandle& app, FileSystem& fs, LoginKeyring& keyring) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    auto loaded = open_vault(app, fs, keyring, *path);
    // A key left loose by a forget or a cut-off save goes at the first start that finds the
    // keyring unlocked (after the load, which may have had it unlocked). Only while no other
    // window saves: a save's new key is loose until its file is in place.
    const UserSeal seal(app, fs, *path, keyring);
    if (seal.loose_keys_noted()) {
        const DirectoryLock lock(fs, path->parent_path(), std::chrono::milliseconds(0));
        if (lock.held()) seal.remove_loose_keys();
    }
    return loaded;
}

Status save_vault(const AppHandle& app, FileSystem& fs, simdjson::dom::element snapshot, LoginKeyring& keyring) {
    if (auto valid = validate_snapshot(snapshot); !valid) return valid;

    Scratch& buffers = scratch();
    ScratchWipe wipe_when_done{buffers};
    try {
        // Room for any snapshot that may be stored, so that growing never leaves a freed copy
        // of part of the text behind (only an oversized one still grows).
        buffers.plaintext.reserve(max_plaintext_bytes + 1);
        json::write_compact(buffers.plaintext, snapshot, json::MemberOrder::by_name);
    } catch (const std::bad_alloc&) {
        return fail("Lioro could not encode the local vault.");
    }
    if (buffers.plaintext.size() > max_plaintext_bytes) return fail("The local vault exceeded Lioro's 12 MB safety limit.");

    auto path = vault_path(app);
    if (!path) return path.failure();
    if (!path->has_parent_path()) return fail("Lioro could not resolve the vault directory.");
    auto directory = path->parent_path();
    if (!fs.create_private_directories(directory)) return fail("Lioro could not create its private vault directory.");

    // Held from before the seal, which may make the user's first key, to the folder's flush.
    DirectoryLock lock(fs, directory, folder_lock_patience);
    if (!lock.held()) return fail("Lioro could not write the encrypted vault update.");

    // Each sealed stretch is written while the next is sealed, so that the disk is mostly done
    // when the file is flushed. A seal that fails does so before its first byte, no file made.
    // A new key goes into the login keyring only once the file is whole (before the move); if
    // the keyring will not keep it, the file goes and the vault in place stays.
    Status sealed = done();
    const UserSeal seal(app, fs, *path, keyring);
    auto outcome = durable_replace(
        fs, directory / temporary_vault_file_name, *path,
        [&](const ByteWriter& write) {
            sealed = seal_envelope(seal, buffers.plaintext, buffers.file_bytes, write);
            return static_cast<bool>(sealed);
        },
        /*exclusive=*/false,
        [&] {
            sealed = seal.before_replace();
            return static_cast<bool>(sealed);
        });
    switch (outcome) {
        case ReplaceOutcome::done:
            // Only now, with the vault naming the keyring's key durably in place, may a key file
            // whose key moved there go. Failing that, the save still stands: the next one
            // tries again.
            seal.after_replace();
            seal.remove_loose_keys();
            return done();
        case ReplaceOutcome::not_filled: return sealed;
        case ReplaceOutcome::not_written: return fail("Lioro could not write the encrypted vault update.");
        case ReplaceOutcome::target_in_the_way: return fail("Lioro could not replace the previous encrypted vault.");
        case ReplaceOutcome::not_moved:
        case ReplaceOutcome::not_flushed: break;
    }
    return fail("Lioro could not finish the encrypted vault update.");
}

Result<KeyLeft> forget_vault(const AppHandle& app, FileSystem& fs, LoginKeyring& keyring) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    auto directory = path->parent_path();
    const UserSeal seal(app, fs, *path, keyring);
    DirectoryLock lock(fs, directory, folder_lock_patience);
    if (!lock.held()) {
        // No data folder: nothing was ever stored, and nothing is created. A key file may still
        // be there (a data folder removed by hand).
        if (lock.error() == ENOENT || lock.error() == ENOTDIR) return forgotten_key(seal);
        return fail("Lioro could not remove the encrypted local vault.");
    }
    // The key goes only after the files it opens, so that no cut leaves a vault without its key:
    // noted first, it is removed after them, or at the next start if need be.
    if (auto noted = seal.note_forgotten_keys(); !noted) return noted.failure();
    bool removed = remove_if_present(fs, *path);
    // A temporary file left by a failed or killed save is sealed under the same key, which
    // stays: it goes too, even when the vault itself could not.
    removed = remove_if_present(fs, directory / temporary_vault_file_name) && removed;
    // Flushed every time, also when nothing was left to remove: an earlier forget whose flush
    // failed is only finished here. Until then a power cut could bring the files back, so a
    // failed flush is a failed forget.
    if (!fs.sync_directory(directory) || !removed) return fail("Lioro could not remove the encrypted local vault.");
    return forgotten_key(seal);
}

}  // namespace halvora::vault
