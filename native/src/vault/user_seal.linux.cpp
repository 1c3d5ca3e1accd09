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
#include "vault/login_keyring.h"
#include "vault/loose_keys.h"
#include "vault/vault_envelope.h"
#include "vault/vault_store.h"
#include "vault/xchacha20poly1305_steps.h"

namespace halvora::vault {
namespace {

using Key = VaultKey;

Failure with_code(std::string_view sentence, SealCode code) {
    std::string text(sentence);
    if (auto hint = keyring_hint(code); !hint.empty()) {
        text += ": ";
        text += hint;
    }
    return fail(text + " (error " + std::to_string(static_cast<std::uint32_t>(code)) + ").");
}

Failure protect_failure(SealCode code) {
    return with_code(platform_texts::configured.seal_protect_failed, code);
}

Failure open_failure(SealCode code) {
    return with_code(platform_texts::configured.seal_open_failed, code);
}

SealCode keyring_code(KeyringAnswer answer) {
    switch (answer) {
        case KeyringAnswer::no_keyring: return SealCode::keyring_unavailable;
        case KeyringAnswer::locked: return SealCode::keyring_locked;
        case KeyringAnswer::missing: return SealCode::keyring_key_missing;
        case KeyringAnswer::timed_out: return SealCode::keyring_timed_out;
        case KeyringAnswer::wrong_length: return SealCode::keyring_key_wrong_length;
        case KeyringAnswer::ok:
        case KeyringAnswer::failed: break;
    }
    return SealCode::keyring_failed;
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

// What the vault in place says of its key, from its first bytes.
struct VaultHead {
    enum class Kind { none, key_file, keyring, other } kind = Kind::none;
    KeyId id{};
};

VaultHead read_vault_head(const std::filesystem::path& vault_file) {
    VaultHead head;
    struct stat info;
    if (::stat(vault_file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return head;
    head.kind = VaultHead::Kind::other;
    int fd = ::open(vault_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return head;
    std::array<char, 14 + 1 + keyring_key_id_bytes> bytes{};
    ssize_t got;
    do got = ::pread(fd, bytes.data(), bytes.size(), 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    const std::size_t header = envelope_header.size();
    if (got < static_cast<ssize_t>(header + 1) || std::string_view(bytes.data(), header) != envelope_header) return head;
    const auto version = static_cast<unsigned char>(bytes[header]);
    if (version == seal_version) {
        head.kind = VaultHead::Kind::key_file;
    } else if (version == keyring_seal_version && got == static_cast<ssize_t>(bytes.size())) {
        head.kind = VaultHead::Kind::keyring;
        std::memcpy(head.id.data(), bytes.data() + header + 1, head.id.size());
    }
    return head;
}

// A new key's id, made from the key by a keyed hash: the same key always gets the same id, so
// that a key stored again (a move retried after a failed save) replaces its item rather than
// leaving another copy; and the id, which the vault file shows, tells nothing of the key.
KeyId key_id_of(const Key& key) {
    static constexpr std::string_view purpose = "app.halvora.local vault key id";
    KeyId id;
    crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                       key.bytes.data(), key.bytes.size());
    return id;
}

// Stores the key under its id, reads it back and compares: a SealCode, or 0 when the keyring
// holds exactly this key. Never prompts.
std::uint32_t keep_in_keyring(LoginKeyring& keyring, const KeyId& id, const Key& key) {
    if (auto stored = keyring.store(id, key); stored != KeyringAnswer::ok)
        return static_cast<std::uint32_t>(keyring_code(stored));
    Key back;
    if (auto read = keyring.lookup(id, back, /*may_prompt=*/false); read != KeyringAnswer::ok)
        return static_cast<std::uint32_t>(keyring_code(read));
    if (sodium_memcmp(back.bytes.data(), key.bytes.data(), key.bytes.size()) != 0)
        return static_cast<std::uint32_t>(SealCode::keyring_key_mismatch);
    return 0;
}

// The key carried from another computer, answering for every id: the vault in place opens
// with it through the usual road, or it is not that vault's key.
class CarriedKey final : public LoginKeyring {
public:
    explicit CarriedKey(const Key& key) : key_(key) {}
    KeyringAnswer default_collection(bool& locked) override {
        locked = false;
        return KeyringAnswer::ok;
    }
    KeyringAnswer unlock_default_collection() override { return KeyringAnswer::ok; }
    KeyringAnswer lookup(const KeyId&, VaultKey& key, bool) override {
        key = key_;
        return KeyringAnswer::ok;
    }
    KeyringAnswer store(const KeyId&, const VaultKey&) override { return KeyringAnswer::failed; }
    KeyringAnswer remove(const KeyId&) override { return KeyringAnswer::failed; }

private:
    const Key& key_;
};

// Done when `key` opens the vault in place, through the usual road; else `refusal`.
Status check_opens(const AppHandle& app, FileSystem& fs, const std::filesystem::path& vault_file, const Key& key,
                   std::string_view refusal) {
    std::string bytes;
    if (!fs.read_all(vault_file, bytes)) return fail("Lioro could not read the encrypted vault.");
    CarriedKey carried(key);
    const bool opens = open_envelope_in_place(UserSeal(app, fs, vault_file, carried), bytes).ok();
    sodium_memzero(bytes.data(), bytes.size());
    if (!opens) return fail(std::string(refusal));
    return done();
}

// Why a vault has no key to carry: there is none, or its key is the key file.
Failure no_key_to_carry(const AppHandle& app, VaultHead::Kind kind) {
    if (kind == VaultHead::Kind::none) return fail("There is no vault here: its file must be in place first.");
    auto folder = app.config_dir();
    std::string file = folder ? (*folder / key_file_name).string() : std::string(key_file_name);
    return fail("This vault is not sealed in a login keyring: its key is the key file " + file +
                ", carried as it is.");
}

}  // namespace

UserSeal::UserSeal(const AppHandle& app, FileSystem& fs, std::filesystem::path vault_file, LoginKeyring& keyring)
    : app_(app), fs_(fs), vault_file_(std::move(vault_file)), keyring_(keyring) {}

UserSeal::Protection UserSeal::protection() const {
    switch (read_vault_head(vault_file_).kind) {
        case VaultHead::Kind::keyring: return Protection::login_keyring;
        case VaultHead::Kind::key_file:
        case VaultHead::Kind::other: return Protection::key_file;
        case VaultHead::Kind::none: break;
    }
    // No vault yet: where a default collection answers, the first save keeps its key there.
    bool locked = false;
    return keyring_.default_collection(locked) == KeyringAnswer::ok ? Protection::login_keyring : Protection::key_file;
}

Status UserSeal::protect(std::string_view plaintext, std::string& out, const Stretch& ready) const {
    key_file_moved_ = new_key_to_keep_ = false;
    if (!crypto_ready()) return protect_failure(SealCode::crypto_unavailable);
    if (plaintext.size() > out.max_size() - out.size() - keyring_seal_overhead ||
        plaintext.size() > crypto_aead_chacha20poly1305_ietf_MESSAGEBYTES_MAX)  // the inner cipher's bound
        return protect_failure(SealCode::plaintext_too_large);

    // Which key: the vault in place decides, and a new vault goes to the login keyring where a
    // default collection answers. Reading never guesses, and neither does this.
    Key key;
    KeyId id{};
    bool in_keyring = false;
    const VaultHead head = read_vault_head(vault_file_);
    auto key_file = [&]() -> Result<std::filesystem::path> {
        auto folder = app_.config_dir();
        if (!folder) return fail("");
        return *folder / key_file_name;
    };
    if (head.kind == VaultHead::Kind::keyring) {
        // Its own key or nothing: never a new key, never a save over it.
        if (auto found = keyring_.lookup(head.id, key, /*may_prompt=*/true); found != KeyringAnswer::ok)
            return protect_failure(keyring_code(found));
        id = head.id;
        in_keyring = true;
        // A key file left by a move that stopped before its last step goes once it is seen to
        // hold this very key.
        if (auto file = key_file()) {
            Key on_disk;
            key_file_moved_ = read_key(*file, on_disk) == 0 &&
                              sodium_memcmp(on_disk.bytes.data(), key.bytes.data(), key.bytes.size()) == 0;
        }
    } else if (head.kind == VaultHead::Kind::none) {
        // A new vault: its key goes to the login keyring where a default collection answers,
        // unlocked through the system's prompt if need be; to the key file where none does.
        bool locked = false;
        auto answer = keyring_.default_collection(locked);
        if (answer == KeyringAnswer::ok && locked) answer = keyring_.unlock_default_collection();
        if (answer == KeyringAnswer::ok) {
            // A save before this one may have kept its key and then failed to move its file into
            // place: that file, left where it was, names the key, which this save takes again.
            const VaultHead left = read_vault_head(vault_file_.parent_path() / temporary_vault_file_name);
            if (left.kind == VaultHead::Kind::keyring &&
                keyring_.lookup(left.id, key, /*may_prompt=*/false) == KeyringAnswer::ok) {
                id = left.id;
            } else {
                // Kept by before_replace, once the file that names it is whole on the disk.
                randombytes_buf(key.bytes.data(), key.bytes.size());
                id = key_id_of(key);
                new_key_ = key;
                new_key_id_ = id;
                new_key_to_keep_ = true;
            }
            in_keyring = true;
        } else if (answer != KeyringAnswer::no_keyring) {
            return protect_failure(keyring_code(answer));
        }
    }
    if (!in_keyring) {
        auto file = key_file();
        if (!file) return protect_failure(SealCode::key_folder_unresolved);
        std::uint32_t code = read_key(*file, key);
        if (code == static_cast<std::uint32_t>(SealCode::key_missing)) {
            if (head.kind != VaultHead::Kind::none) return protect_failure(SealCode::key_withheld_vault_exists);
            code = make_key(fs_, file->parent_path(), *file, key);
        }
        if (code != 0) return protect_failure(static_cast<SealCode>(code));
        // A key-file vault moves into an unlocked login keyring at its save: the same key, read
        // back before it is used. No prompt for it; a move that fails keeps the key file. A save
        // that fails after this stores the same item again at its retry (key_id_of).
        bool locked = true;
        if (head.kind == VaultHead::Kind::key_file && keyring_.default_collection(locked) == KeyringAnswer::ok &&
            !locked) {
            id = key_id_of(key);
            if (keep_in_keyring(keyring_, id, key) == 0) in_keyring = key_file_moved_ = true;
        }
    }

    // Handed on in stretches, the blob is sealed into one stretch's room at a time: the file's
    // bytes never lie whole in memory, and each stretch is still in the cache when written.
    const std::size_t head_bytes = in_keyring ? 1 + id.size() : 1;
    const std::size_t stretch = ready ? sealed_stretch_bytes : plaintext.size();
    std::size_t start = out.size();
    out.resize(start + seal_overhead + (head_bytes - 1) + std::min(plaintext.size(), stretch));
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* blob = buffer + start;
    blob[0] = in_keyring ? keyring_seal_version : seal_version;
    if (in_keyring) std::memcpy(blob + 1, id.data(), id.size());
    unsigned char* nonce = blob + head_bytes;
    randombytes_buf(nonce, Cipher::nonce_bytes);
    // The version byte (and the key id) are authenticated too, so a blob cannot be passed off
    // as another version or as sealed under another key.
    Cipher cipher(nonce, key.bytes.data(), blob, head_bytes);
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

Status UserSeal::before_replace() const {
    if (!new_key_to_keep_) return done();
    new_key_to_keep_ = false;
    // Noted first: a save cut short once the key is stored leaves it for the next save that goes
    // through, which takes it again or removes it.
    if (!note_loose_keys(fs_, vault_file_.parent_path(), {new_key_id_}))
        return fail("Lioro could not write the encrypted vault update.");
    if (auto code = keep_in_keyring(keyring_, new_key_id_, new_key_); code != 0)
        return protect_failure(static_cast<SealCode>(code));
    return done();
}

bool UserSeal::after_replace() const {
    if (!key_file_moved_) return true;
    auto folder = app_.config_dir();
    if (!folder) return false;
    // The vault in place names the keyring's key: the file's copy is no longer needed, and a
    // copy of the home folder should carry no key.
    bool removed = fs_.remove(*folder / key_file_name) || errno == ENOENT;
    return fs_.sync_directory(*folder) && removed;
}

Status UserSeal::note_forgotten_keys() const {
    const std::filesystem::path folder = vault_file_.parent_path();
    std::vector<KeyId> ids;
    for (const auto& file : {vault_file_, folder / temporary_vault_file_name})
        if (const VaultHead head = read_vault_head(file); head.kind == VaultHead::Kind::keyring) ids.push_back(head.id);
    // A move whose save then failed left the key file's key in the keyring under the id made from
    // it (key_id_of); whether it did can only be seen where the keyring is unlocked.
    if (auto folder_of_key = app_.config_dir()) {
        Key key;
        bool locked = true;
        if (read_key(*folder_of_key / key_file_name, key) == 0 && keyring_.default_collection(locked) == KeyringAnswer::ok &&
            !locked)
            ids.push_back(key_id_of(key));
    }
    if (ids.empty() || note_loose_keys(fs_, folder, ids)) return done();
    return fail("Lioro could not remove the encrypted local vault.");
}

Result<bool> UserSeal::forget_key() const {
    // The key file goes whichever key sealed the vault: it seals nothing else. So does a new key
    // file that a start cut short left half made.
    if (auto folder = app_.config_dir()) {
        const std::filesystem::path file = *folder / key_file_name;
        std::filesystem::path temporary = file;
        temporary += ".tmp";
        bool removed = false;
        for (const auto& each : {file, temporary}) {
            if (fs_.remove(each)) removed = true;
            else if (errno != ENOENT)
                return fail("Lioro removed the encrypted local vault but could not remove its key file " + file.string() + ".");
        }
        if (removed && !fs_.sync_directory(*folder))
            return fail("Lioro removed the encrypted local vault but could not remove its key file " + file.string() + ".");
    }
    return remove_loose_keys();
}

bool UserSeal::loose_keys_noted() const { return !read_loose_keys(fs_, vault_file_.parent_path()).empty(); }

bool UserSeal::remove_loose_keys() const {
    const std::filesystem::path folder = vault_file_.parent_path();
    const std::vector<KeyId> loose = read_loose_keys(fs_, folder);
    if (loose.empty()) return false;
    // A vault in place whose key cannot be told may need any of them.
    const VaultHead head = read_vault_head(vault_file_);
    if (head.kind == VaultHead::Kind::other) return true;
    bool locked = true;
    if (keyring_.default_collection(locked) != KeyringAnswer::ok || locked) return true;
    std::vector<KeyId> left;
    for (const KeyId& id : loose) {
        // The vault in place names it: it is that vault's key, loose no more.
        if (head.kind == VaultHead::Kind::keyring && id == head.id) continue;
        if (keyring_.remove(id) != KeyringAnswer::ok) left.push_back(id);
    }
    // Not written down, the ones removed are only tried again, and found gone.
    if (left.size() != loose.size()) keep_loose_keys(fs_, folder, left);
    return !left.empty();
}

Status UserSeal::take_key(VaultKey& key) const {
    const VaultHead head = read_vault_head(vault_file_);
    if (head.kind != VaultHead::Kind::keyring) return no_key_to_carry(app_, head.kind);
    if (auto found = keyring_.lookup(head.id, key, /*may_prompt=*/true); found != KeyringAnswer::ok)
        return open_failure(keyring_code(found));
    // Only a key that opens the vault is carried, as only such a key is put in at the other end.
    return check_opens(app_, fs_, vault_file_, key,
                       "The key in your login keyring does not open the vault here: it is damaged, or the vault is.");
}

Status UserSeal::put_key(const VaultKey& key) const {
    const VaultHead head = read_vault_head(vault_file_);
    if (head.kind != VaultHead::Kind::keyring) return no_key_to_carry(app_, head.kind);
    if (auto opens = check_opens(app_, fs_, vault_file_, key,
                                 "This key does not open the vault here: it is another vault's key, or damaged.");
        !opens)
        return opens;
    // Unlocked through the system's prompt if need be, as for a new vault's key.
    bool locked = false;
    auto answer = keyring_.default_collection(locked);
    if (answer == KeyringAnswer::ok && locked) answer = keyring_.unlock_default_collection();
    std::uint32_t code = answer == KeyringAnswer::ok ? keep_in_keyring(keyring_, head.id, key)
                                                    : static_cast<std::uint32_t>(keyring_code(answer));
    if (code != 0) return with_code("The vault's key could not be put into your login keyring", static_cast<SealCode>(code));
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

    // The version byte says which key: the key file's, or the keyring's key of the id after it.
    Key key;
    std::size_t head_bytes = 1;
    if (blob[0] == seal_version) {
        auto folder = app_.config_dir();
        if (!folder) return refuse(SealCode::key_folder_unresolved);
        if (std::uint32_t code = read_key(*folder / key_file_name, key); code != 0)
            return refuse(static_cast<SealCode>(code));
    } else if (blob[0] == keyring_seal_version) {
        if (bytes.size() - blob_start < keyring_seal_overhead) return refuse(SealCode::blob_too_short);
        KeyId id;
        std::memcpy(id.data(), blob + 1, id.size());
        if (auto found = keyring_.lookup(id, key, /*may_prompt=*/true); found != KeyringAnswer::ok)
            return refuse(keyring_code(found));
        head_bytes += id.size();
    } else {
        return refuse(SealCode::blob_unknown_version);
    }

    // Each stretch is opened where it lies and moved to the front while still in the cache.
    const std::size_t size = bytes.size() - blob_start - seal_overhead - (head_bytes - 1);
    auto* opened = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char* nonce = blob + head_bytes;
    unsigned char* sealed = nonce + Cipher::nonce_bytes;
    Cipher cipher(nonce, key.bytes.data(), blob, head_bytes);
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
