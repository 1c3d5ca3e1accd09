/*
 * Exercises the key-file seal behind the vault envelope on Linux. Sealing adds a 14-byte header
 * and the seal's overhead, and opening gives the plaintext back. Damaged, foreign or unknown files
 * are refused with a fixed sentence. Each test builds its own TempFolders, so each gets its own
 * key file and vault path, and a UserSeal given no_keyring() uses only the key file. The key tests
 * pin the key's mode, length and owner checks, and show that opening and sealing refuse a spoiled
 * key with the same code. They also show that no key is made beside an existing vault, and that
 * header checks run before any key is read or made.
 */
#include "vault/key_file_seal.h"
#include "vault/user_seal.h"
#include "vault/vault_envelope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::TempFolders;

// The sentence for any file whose leading bytes are not the expected header; unlike the seal's
// refusals it carries no error code.
const std::string unknown_envelope = "Lioro found a vault with an unknown encryption envelope.";

// Builds the open-side refusal sentence; the SealCode is printed as its unsigned number, so the
// expected text follows the enum's values.
std::string open_message(SealCode code) {
    return "The current-user seal could not open the vault (error " + std::to_string(static_cast<unsigned>(code)) +
           ").";
}

// Same shape as open_message, for a refusal while sealing; the key checks below expect both
// sentences with one and the same code.
std::string protect_message(SealCode code) {
    return "The current-user seal could not protect the vault (error " +
           std::to_string(static_cast<unsigned>(code)) + ").";
}

// Fixture of fresh temporary folders and the key-file seal over them; constructing the seal makes
// no key file, the first seal does.
struct Sealed {
    TempFolders folders;
    // The key file's seal: keyring_seal_test.linux.cpp covers the keyring's.
    UserSeal seal{folders.app, system_file_system(), folders.vault_file(), no_keyring()};

    // Seals plaintext into whole envelope bytes, recording a test failure without stopping if
    // sealing is refused.
    std::string file_for(std::string_view plaintext) {
        std::string bytes;
        EXPECT_TRUE(seal_envelope(seal, plaintext, bytes));
        return bytes;
    }
    // Folds success and refusal into one string, "opened:" plus the plaintext or else the refusal
    // sentence, so every case compares with a single EXPECT_EQ.
    std::string open(std::string_view file_bytes) {
        std::string plaintext;
        auto opened = open_envelope(seal, file_bytes, plaintext);
        return opened ? "opened:" + plaintext : opened.message();
    }
};

TEST(VaultEnvelope, SealThenOpenGivesTheBytesBackBehindTheHeader) {
    Sealed sealed;
    // An empty plaintext, one with a NUL and a high byte (the explicit length 3 keeps the NUL),
    // and a 100000-byte one.
    for (std::string plaintext : {std::string(), std::string("{}"), std::string("\0\xff\x01", 3), std::string(100000, 'x')}) {
        std::string file = sealed.file_for(plaintext);
        EXPECT_EQ(file.substr(0, 14), std::string("LIORO-DPAPI-1\0", 14));
        // The envelope adds exactly the header and seal_overhead: sealing "{}" gives 14 +
        // seal_overhead + 2 bytes.
        EXPECT_EQ(file.size(), 14 + seal_overhead + plaintext.size());
        EXPECT_EQ(sealed.open(file), "opened:" + plaintext);
    }
    // A fresh nonce every time: the same plaintext never seals to the same bytes.
    EXPECT_NE(sealed.file_for("same"), sealed.file_for("same"));
}

TEST(VaultEnvelope, DamagedOrForeignFilesAreRefusedWithTheirSentence) {
    Sealed sealed;
    // A small good envelope; each case below damages a copy of it, so every offset counts from the
    // start of the file.
    const std::string good = sealed.file_for("{\"a\":1}");
    const std::string header(envelope_header);
    // Copies the good file with the lowest bit of one byte inverted.
    auto flipped = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    std::string version_two = good;
    // Byte 12 is the header's version digit; writing 2 there leaves a header of the right length
    // that is still refused as unknown.
    version_two[12] = '2';
    std::string unknown_blob_version = good;
    // Byte 14 is the first byte past the header, the seal's own version byte; the value 3 is
    // refused as an unknown blob version.
    unknown_blob_version[14] = 3;
    // Version 2 names a key in the login keyring, with its 16-byte key id after the byte.
    std::string keyring_version = good;
    keyring_version[14] = 2;
    // With 16 more bytes the keyring form is long enough, so the refusal moves on to the absent
    // keyring and its own sentence.
    std::string keyring_version_long = keyring_version + std::string(16, 'k');

    // Other folders hold another key, so this envelope is well formed but fails authentication
    // under this fixture's key.
    TempFolders other_user;
    std::string foreign;
    ASSERT_TRUE(seal_envelope(UserSeal(other_user.app, system_file_system(), other_user.vault_file(), no_keyring()), "{}", foreign));

    // Cases follow the order of the checks: header faults give unknown_envelope, then blob length
    // and version, then authentication gives blob_rejected for any bit in nonce, ciphertext or
    // tag. Offset 20 lies in the nonce, and 14 + 25 is the first ciphertext byte, past 14 header
    // bytes, 1 version byte and a 24-byte nonce. Dropping one byte still leaves room for the
    // overhead, so it fails authentication rather than the length check.
    struct Case {
        std::string name, bytes, expected;
    } cases[] = {
        {"empty file", "", unknown_envelope},
        {"13 bytes", header.substr(0, 13), unknown_envelope},
        {"14th byte not 00", header.substr(0, 13) + "\x01" + good.substr(14), unknown_envelope},
        {"version digit 2", version_two, unknown_envelope},
        {"first byte flipped", flipped(0), unknown_envelope},
        {"header only: empty blob", header, open_message(SealCode::blob_too_short)},
        {"blob shorter than its overhead", good.substr(0, 14 + seal_overhead - 1), open_message(SealCode::blob_too_short)},
        {"unknown blob version", unknown_blob_version, open_message(SealCode::blob_unknown_version)},
        {"keyring version, too short for its key id", keyring_version, open_message(SealCode::blob_too_short)},
        {"keyring version, and no keyring",
         keyring_version_long,
         "The current-user seal could not open the vault: it is sealed in a login keyring, and none answers in this "
         "session (error 17)."},
        {"bit flipped in the nonce", flipped(20), open_message(SealCode::blob_rejected)},
        {"bit flipped in the ciphertext", flipped(14 + 25), open_message(SealCode::blob_rejected)},
        {"bit flipped in the tag", flipped(good.size() - 1), open_message(SealCode::blob_rejected)},
        {"truncated by one byte", good.substr(0, good.size() - 1), open_message(SealCode::blob_rejected)},
        {"another user's key", foreign, open_message(SealCode::blob_rejected)},
    };
    for (const auto& c : cases) EXPECT_EQ(sealed.open(c.bytes), c.expected) << c.name;
}

TEST(VaultEnvelope, AWrongHeaderNeverReachesTheSealOrItsKey) {
    // With no key at all, the seal would answer with its own code: the header sentence shows
    // it was never asked.
    TempFolders folders;
    UserSeal seal(folders.app, system_file_system(), folders.vault_file(), no_keyring());
    std::string plaintext;
    // A header with version digit 2 is refused before the blob is looked at, even with 60 bytes
    // after it.
    EXPECT_EQ(open_envelope(seal, "LIORO-DPAPI-2" + std::string(1, '\0') + std::string(60, 'x'), plaintext).message(),
              unknown_envelope);
    // With the right header, the first blob byte 'x' fails the version check; that too is answered
    // without a key.
    EXPECT_EQ(open_envelope(seal, std::string(envelope_header) + std::string(60, 'x'), plaintext).message(),
              open_message(SealCode::blob_unknown_version));
    // Neither open created the key file, so the header and version checks run before the key is
    // touched.
    EXPECT_FALSE(std::filesystem::exists(folders.key_file()));
}

TEST(VaultKey, IsMadeOnceOwnerOnlyAndReused) {
    Sealed sealed;
    // The first seal makes the key; lstat then reports the key path itself, so a link would not
    // pass as a regular file.
    std::string first = sealed.file_for("x");
    struct stat info;
    ASSERT_EQ(::lstat(sealed.folders.key_file().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Only the owner may read or write the key, and it holds exactly 32 bytes.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(::stat(sealed.folders.config_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string key = testing::read_file(sealed.folders.key_file());
    sealed.file_for("y");
    // A second seal reads the same key back rather than replacing it, and leaves no .tmp file
    // behind.
    EXPECT_EQ(testing::read_file(sealed.folders.key_file()), key);
    EXPECT_FALSE(std::filesystem::exists(sealed.folders.key_file().string() + ".tmp"));
    // The first envelope still opens, so both seals used the one key.
    EXPECT_EQ(sealed.open(first), "opened:x");
}

// Giving a file away takes real root: root inside a user namespace (unshare -r) is refused.
bool can_give_files_away() {
    TempFolders folders;
    const auto probe = folders.key_file().parent_path() / "ownership-probe";
    std::filesystem::create_directories(probe.parent_path());
    testing::write_file(probe, "");
    // True only where chown to uid and gid 65534 is allowed; the probe lives in its own temporary
    // folders.
    return ::chown(probe.c_str(), 65534, 65534) == 0;
}

// For each spoiling, a fresh fixture seals once to make a good key, spoils it, then expects
// opening and sealing to refuse with that case's code.
TEST(VaultKey, UnsafeOrDamagedKeyFilesAreRefusedWithTheirOwnCode) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& key)> spoil;
        SealCode code;
    } cases[] = {
        {"a link to a good key",
         [](const auto& key) {
             // The link points at the renamed good key, so the refusal comes from the link itself,
             // not from its contents.
             std::filesystem::rename(key, key.string() + ".real");
             std::filesystem::create_symlink(key.string() + ".real", key);
         },
         SealCode::key_is_link},
        {"a directory",
         [](const auto& key) {
             std::filesystem::remove(key);
             std::filesystem::create_directory(key);
         },
         SealCode::key_not_regular},
        {"owned by another user", [](const auto& key) { ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0); },
         SealCode::key_foreign_owner},
        {"readable by group", [](const auto& key) { std::filesystem::permissions(key, std::filesystem::perms(0640)); },
         SealCode::key_shared},
        {"writable by others", [](const auto& key) { std::filesystem::permissions(key, std::filesystem::perms(0602)); },
         SealCode::key_shared},
        {"31 bytes", [](const auto& key) { std::filesystem::resize_file(key, 31); }, SealCode::key_wrong_length},
        {"33 bytes", [](const auto& key) { std::filesystem::resize_file(key, 33); }, SealCode::key_wrong_length},
        {"removed after sealing", [](const auto& key) { std::filesystem::remove(key); }, SealCode::key_missing},
    };
    for (const auto& c : cases) {
        // Without the right to chown, that case's ASSERT inside spoil would fail, so the case is
        // skipped instead.
        if (c.code == SealCode::key_foreign_owner && !can_give_files_away()) continue;
        Sealed sealed;
        std::string file = sealed.file_for("{}");
        c.spoil(sealed.folders.key_file());
        EXPECT_EQ(sealed.open(file), open_message(c.code)) << c.name;
        if (c.code == SealCode::key_missing) continue;  // sealing makes a new key: covered below
        std::string resealed;
        // Sealing checks the existing key the same way, refusing with the protect sentence and the
        // same code rather than making a new key.
        EXPECT_EQ(seal_envelope(sealed.seal, "{}", resealed).message(), protect_message(c.code)) << c.name;
    }
}

TEST(VaultKey, IsNeverMadeWhileAVaultFileExists) {
    TempFolders folders;
    // A vault file with no key: sealing must not create one, since a new key could not open the
    // file already there.
    testing::write_file(folders.vault_file(), "an older vault whose key is gone");
    UserSeal seal(folders.app, system_file_system(), folders.vault_file(), no_keyring());
    std::string bytes;
    EXPECT_EQ(seal_envelope(seal, "{}", bytes).message(), protect_message(SealCode::key_withheld_vault_exists));
    // No key appears, and the old vault bytes stay as they were.
    EXPECT_FALSE(std::filesystem::exists(folders.key_file()));
    EXPECT_EQ(testing::read_file(folders.vault_file()), "an older vault whose key is gone");
}

TEST(VaultKey, ALeftOverTemporaryKeyDoesNotBlockMakingOne) {
    TempFolders folders;
    // A leftover temporary from an interrupted key write; making the key still succeeds and gives
    // a full 32-byte key, not the half written here.
    testing::write_file(folders.key_file().string() + ".tmp", "half a key");
    UserSeal seal(folders.app, system_file_system(), folders.vault_file(), no_keyring());
    std::string bytes;
    EXPECT_TRUE(seal_envelope(seal, "{}", bytes));
    EXPECT_EQ(std::filesystem::file_size(folders.key_file()), 32u);
}

}  // namespace
}  // namespace halvora::vault
