#include "vault/vault_store.h"

#include <sys/stat.h>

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
    std::string file_bytes;
    simdjson::dom::parser parser;
};

Scratch& scratch() {
    thread_local Scratch buffers;
    return buffers;
}

// After an oversized snapshot or file the scratch would keep its peak for the whole session.
struct ScratchTrim {
    Scratch& buffers;
    ~ScratchTrim() {
        for (std::string* buffer : {&buffers.plaintext, &buffers.file_bytes})
            if (buffer->capacity() > 2 * max_plaintext_bytes) std::string().swap(*buffer);
    }
};

bool names_regular_file(const std::filesystem::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Result<std::filesystem::path> vault_path(const AppHandle& app) {
    if (!app.local_data_dir) return fail("Lioro could not resolve its private local-data directory.");
    auto directory = app.local_data_dir();
    if (!directory || directory->empty()) return fail("Lioro could not resolve its private local-data directory.");
    return *directory / vault_file_name;
}

Result<std::string> load_vault(const AppHandle& app, FileSystem& fs) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    if (!names_regular_file(*path)) return std::string("null");

    Scratch& buffers = scratch();
    ScratchTrim trim{buffers};
    if (!fs.read_all(*path, buffers.file_bytes)) return fail("Lioro could not read the encrypted vault.");

    // The result is handed over whole, so it gets a buffer of its own.
    std::string plaintext;
    if (auto opened = open_envelope(UserSeal(app, fs, *path), buffers.file_bytes, plaintext); !opened)
        return opened.failure();
    if (plaintext.size() > max_plaintext_bytes) return fail("The decrypted local vault exceeded Lioro's size limit.");

    auto snapshot = json::parse(buffers.parser, plaintext);
    if (!snapshot) return fail("Lioro could not decode the encrypted local vault.");
    if (auto valid = validate_snapshot(*snapshot); !valid) return valid.failure();
    // What was stored is already the compact form with members by name.
    return plaintext;
}

Status save_vault(const AppHandle& app, FileSystem& fs, simdjson::dom::element snapshot) {
    if (auto valid = validate_snapshot(snapshot); !valid) return valid;

    Scratch& buffers = scratch();
    ScratchTrim trim{buffers};
    buffers.plaintext.clear();
    try {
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

    if (auto sealed = seal_envelope(UserSeal(app, fs, *path), buffers.plaintext, buffers.file_bytes); !sealed)
        return sealed;

    switch (durable_replace(fs, directory / temporary_vault_file_name, *path, buffers.file_bytes)) {
        case ReplaceOutcome::done: return done();
        case ReplaceOutcome::not_written: return fail("Lioro could not write the encrypted vault update.");
        case ReplaceOutcome::target_in_the_way: return fail("Lioro could not replace the previous encrypted vault.");
        case ReplaceOutcome::not_moved:
        case ReplaceOutcome::not_flushed: break;
    }
    return fail("Lioro could not finish the encrypted vault update.");
}

Status forget_vault(const AppHandle& app, FileSystem& fs) {
    auto path = vault_path(app);
    if (!path) return path.failure();
    struct stat info;
    if (::lstat(path->c_str(), &info) != 0) return done();
    if (!fs.remove(*path)) return fail("Lioro could not remove the encrypted local vault.");
    return done();
}

}  // namespace halvora::vault
