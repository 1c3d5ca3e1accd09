#include "vault/user_seal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/platform_texts.h"
#include "vault/key_file_seal.h"
#include "vault/xchacha20poly1305_steps.h"

namespace halvora::vault {
namespace {

// Wiped when it goes out of scope, so no copy of the key outlives the call.
struct Key {
    std::array<unsigned char, key_bytes> bytes{};
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

Failure with_code(std::string_view sentence, SealCode code) {
    return fail(std::string(sentence) + " (error " + std::to_string(static_cast<std::uint32_t>(code)) + ").");
}

Failure protect_failure(SealCode code) {
    return with_code(platform_texts::configured.seal_protect_failed, code);
}

Failure open_failure(SealCode code) {
    return with_code(platform_texts::configured.seal_open_failed, code);
}

// A SealCode, or 0 when the key was read.
std::uint32_t read_key(const std::filesystem::path& file, Key& key) {
    // O_NONBLOCK: a FIFO planted at the key path must not leave the command waiting.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return static_cast<std::uint32_t>(SealCode::key_is_link);
        if (errno == ENOENT) return static_cast<std::uint32_t>(SealCode::key_missing);
        return static_cast<std::uint32_t>(SealCode::key_unreadable);
    }
    auto refuse = [fd](SealCode code) {
        ::close(fd);
        return static_cast<std::uint32_t>(code);
    };
    struct stat info;
    if (::fstat(fd, &info) != 0) return refuse(SealCode::key_unreadable);
    if (!S_ISREG(info.st_mode)) return refuse(SealCode::key_not_regular);
    if (info.st_uid != ::geteuid()) return refuse(SealCode::key_foreign_owner);
    if ((info.st_mode & 077) != 0) return refuse(SealCode::key_shared);
    if (info.st_size != static_cast<off_t>(key_bytes)) return refuse(SealCode::key_wrong_length);
    std::size_t got = 0;
    while (got < key_bytes) {
        ssize_t n = ::read(fd, key.bytes.data() + got, key_bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return refuse(n == 0 ? SealCode::key_wrong_length : SealCode::key_unreadable);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return 0;
}

bool vault_file_exists(const std::filesystem::path& vault_file) {
    struct stat info;
    return ::stat(vault_file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint32_t make_key(FileSystem& fs, const std::filesystem::path& folder, const std::filesystem::path& file,
                       Key& key) {
    if (!fs.create_private_directories(folder)) return static_cast<std::uint32_t>(SealCode::key_folder_not_created);
    randombytes_buf(key.bytes.data(), key.bytes.size());
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // A temporary key left by a crash would block the exclusive create forever.
    fs.remove(temporary);
    std::string_view bytes(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size());
    switch (durable_replace(fs, temporary, file, bytes, /*exclusive=*/true)) {
        case ReplaceOutcome::done: return 0;
        case ReplaceOutcome::target_in_the_way:
            // Another instance made the key first: use that one, ours was never in place.
            fs.remove(temporary);
            return read_key(file, key);
        default: return static_cast<std::uint32_t>(SealCode::key_not_written);
    }
}

bool crypto_ready() { return sodium_init() >= 0; }

using Cipher = XChaCha20Poly1305Steps;
static_assert(key_bytes == Cipher::key_bytes && seal_overhead == 1 + Cipher::nonce_bytes + Cipher::tag_bytes);

// A megabyte keeps the disk busy from early on without a write call for every few blocks.
constexpr std::size_t sealed_stretch_bytes = 1 << 20;
// Small enough that a stretch stays in the cache from the tag's pass to its move into place.
constexpr std::size_t opened_stretch_bytes = 64 << 10;
static_assert(sealed_stretch_bytes % Cipher::block_bytes == 0 && opened_stretch_bytes % Cipher::block_bytes == 0);

}  // namespace

UserSeal::UserSeal(const AppHandle& app, FileSystem& fs, std::filesystem::path vault_file)
    : app_(app), fs_(fs), vault_file_(std::move(vault_file)) {}

Status UserSeal::protect(std::string_view plaintext, std::string& out, const Stretch& ready) const {
    if (!crypto_ready()) return protect_failure(SealCode::crypto_unavailable);
    if (plaintext.size() > out.max_size() - out.size() - seal_overhead ||
        plaintext.size() > crypto_aead_chacha20poly1305_ietf_MESSAGEBYTES_MAX)  // the inner cipher's bound
        return protect_failure(SealCode::plaintext_too_large);
    auto folder = app_.config_dir();
    if (!folder) return protect_failure(SealCode::key_folder_unresolved);
    auto file = *folder / key_file_name;

    Key key;
    std::uint32_t code = read_key(file, key);
    if (code == static_cast<std::uint32_t>(SealCode::key_missing)) {
        if (vault_file_exists(vault_file_)) return protect_failure(SealCode::key_withheld_vault_exists);
        code = make_key(fs_, *folder, file, key);
    }
    if (code != 0) return protect_failure(static_cast<SealCode>(code));

    // Handed on in stretches, the blob is sealed into one stretch's room at a time: the file's
    // bytes never lie whole in memory, and each stretch is still in the cache when written.
    const std::size_t stretch = ready ? sealed_stretch_bytes : plaintext.size();
    std::size_t start = out.size();
    out.resize(start + seal_overhead + std::min(plaintext.size(), stretch));
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* blob = buffer + start;
    blob[0] = seal_version;
    unsigned char* nonce = blob + 1;
    randombytes_buf(nonce, Cipher::nonce_bytes);
    // The version byte is authenticated too, so a blob cannot be passed off as another version.
    Cipher cipher(nonce, key.bytes.data(), blob, 1);
    unsigned char* at = nonce + Cipher::nonce_bytes;
    auto hand_over = [&] { return ready(std::string_view(out.data(), static_cast<std::size_t>(at - buffer))); };
    const auto* message = reinterpret_cast<const unsigned char*>(plaintext.data());
    for (std::size_t offset = 0, size = 0; offset < plaintext.size(); offset += size) {
        size = std::min(stretch, plaintext.size() - offset);
        cipher.seal(at, message + offset, size);
        at += size;
        if (offset + size == plaintext.size()) break;
        if (!hand_over()) return fail("The sealed vault could not be handed on.");
        at = buffer;
    }
    cipher.write_tag(at);
    at += Cipher::tag_bytes;
    if (ready && !hand_over()) return fail("The sealed vault could not be handed on.");
    return done();
}

Status UserSeal::unprotect(std::string_view blob, std::string& out) const {
    out.assign(blob);
    return unprotect_in_place(out, 0);
}

Status UserSeal::unprotect_in_place(std::string& bytes, std::size_t blob_start) const {
    auto refuse = [&bytes](SealCode code) {
        sodium_memzero(bytes.data(), bytes.size());
        bytes.clear();
        return open_failure(code);
    };
    if (!crypto_ready()) return refuse(SealCode::crypto_unavailable);
    if (bytes.size() < blob_start || bytes.size() - blob_start < seal_overhead) return refuse(SealCode::blob_too_short);
    auto* blob = reinterpret_cast<unsigned char*>(bytes.data() + blob_start);
    if (blob[0] != seal_version) return refuse(SealCode::blob_unknown_version);
    auto folder = app_.config_dir();
    if (!folder) return refuse(SealCode::key_folder_unresolved);

    Key key;
    if (std::uint32_t code = read_key(*folder / key_file_name, key); code != 0)
        return refuse(static_cast<SealCode>(code));

    // Each stretch is opened where it lies and moved to the front while still in the cache.
    const std::size_t size = bytes.size() - blob_start - seal_overhead;
    auto* opened = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char* sealed = blob + 1 + Cipher::nonce_bytes;
    Cipher cipher(blob + 1, key.bytes.data(), blob, 1);
    for (std::size_t offset = 0; offset < size; offset += opened_stretch_bytes) {
        std::size_t stretch = std::min(opened_stretch_bytes, size - offset);
        cipher.open(sealed + offset, sealed + offset, stretch);
        std::memmove(opened + offset, sealed + offset, stretch);
    }
    if (!cipher.tag_matches(sealed + size)) return refuse(SealCode::blob_rejected);
    // Past the text lie the tail of its last stretch, a second time, and the tag.
    sodium_memzero(opened + size, bytes.size() - size);
    bytes.resize(size);
    return done();
}

}  // namespace halvora::vault
