/*
 * Tests the encrypted vault store end to end against real temporary folders. The store's load,
 * save and forget calls are driven through the fixture's string helpers, with "null", "saved",
 * "forgotten" or the error sentence as the result. FailingFileSystem replaces the real file system
 * to make one named step fail. Each test builds its own TempFolders, so no state carries over
 * between cases. Most fault tests save once with the real file system first, so there is a
 * previous vault to compare against byte for byte.
 */
#include "vault/vault_store.h"

#include <gtest/gtest.h>

#include "vault/user_seal.h"
#include "vault/vault_envelope.h"
#include "failing_file_system.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::FailingFileSystem;
using testing::forget;
using testing::load;
using testing::read_file;
using testing::real;
using testing::save;
using testing::save_text;
using testing::snapshot_of_size;
using testing::Step;
using testing::store_plaintext;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;
using testing::write_file;

TEST(VaultPath, IsTheFileInTheDataFolderOrTheSentence) {
    TempFolders folders;
    EXPECT_EQ(*vault_path(folders.app), folders.data_dir() / "lioro-local-vault.v1.dpapi");
    // Only the data-folder lookup fails here; the config lookup is left empty.
    AppHandle lost{[] { return Result<std::filesystem::path>(fail("no home")); }, {}};
    // Each of the four entry points reports the same sentence when the data folder cannot be
    // resolved, so a caller sees one message whatever it asked for.
    for (auto result : {vault_path(lost).failure(), fail(load_vault(lost, real, no_keyring()).message()),
                        fail(save_text(lost, real, valid_snapshot()).message()), fail(forget_vault(lost, real, no_keyring()).message())})
        EXPECT_EQ(result.message, "Lioro could not resolve its private local-data directory.");
}

TEST(VaultStore, WithNoVaultLoadAndForgetGiveNullAndCreateNothing) {
    TempFolders folders;
    // An absent vault loads as the JSON text null rather than as an error.
    EXPECT_EQ(load(folders), "null");
    EXPECT_EQ(forget(folders), "forgotten");
    // Neither load nor forget creates the data or config folder when there is nothing to do.
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "data"));
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "config"));
}

TEST(VaultStore, SavedSnapshotComesBackCompactWithMembersByName) {
    TempFolders folders;
    const std::string sent =
        R"({ "schemaVersion": 1, "updatedAt": "2026-01-02T03:04:05.006Z", "sources": [], )"
        R"("documents": [ {"sourceId":"s","id":"d","localOnly":true,"body":"caf\u00e9 \"x\"\n","tags":["local","chatgpt"]} ],)"
        R"( "people": [ {"role":"friend","displayName":"Ana","confidence":0.5,"references":[]} ] })";
    ASSERT_EQ(save(folders, sent), "saved");
    EXPECT_EQ(load(folders),
              R"({"documents":[{"body":"café \"x\"\n","id":"d","localOnly":true,"sourceId":"s","tags":["local","chatgpt"]}],)"
              R"("people":[{"confidence":0.5,"displayName":"Ana","references":[],"role":"friend"}],)"
              R"("schemaVersion":1,"sources":[],"updatedAt":"2026-01-02T03:04:05.006Z"})");
    // The first 14 bytes of the file match the envelope header, so what sits on disk is a sealed
    // envelope.
    EXPECT_EQ(read_file(folders.vault_file()).substr(0, 14), std::string(envelope_header));
}

TEST(VaultStore, SizeLimitIsExactAndAnOversizedSaveWritesNothing) {
    TempFolders folders;
    // The zpad member is padded so the whole text is exactly max_plaintext_bytes long. That is
    // 12'582'912 = 12 × 1024 × 1024.
    const std::string at_limit = snapshot_of_size(max_plaintext_bytes);
    ASSERT_EQ(at_limit.size(), 12'582'912u);
    ASSERT_EQ(save(folders, at_limit), "saved");
    EXPECT_EQ(load(folders).size(), 12'582'912u);

    TempFolders fresh;
    // One byte over the limit is refused before any folder is made.
    EXPECT_EQ(save(fresh, snapshot_of_size(max_plaintext_bytes + 1)), "The local vault exceeded Lioro's 12 MB safety limit.");
    EXPECT_FALSE(std::filesystem::exists(fresh.root() / "data"));
    EXPECT_FALSE(std::filesystem::exists(fresh.root() / "config"));

    const std::string before = read_file(folders.vault_file());
    EXPECT_EQ(save(folders, snapshot_of_size(max_plaintext_bytes + 1)), "The local vault exceeded Lioro's 12 MB safety limit.");
    // A refused save on an existing vault leaves its file unchanged.
    EXPECT_EQ(read_file(folders.vault_file()), before);
}

TEST(VaultStore, ASnapshotBreakingTheContractTouchesNothing) {
    TempFolders folders;
    // A source whose privacy says localOnly false is rejected before anything is written, so
    // neither folder appears.
    EXPECT_EQ(save(folders, R"({"schemaVersion":1,"sources":[{"privacy":{"localOnly":false}}],"documents":[],"people":[]})"),
              "A source tried to weaken Lioro Local's privacy contract.");
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "data"));
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "config"));
}

// store_plaintext seals the text straight into the file, bypassing save's checks, so these cases
// show that load validates again on its own.
TEST(VaultStore, StoredPlaintextIsCheckedAgainOnLoadAndTheFileStays) {
    struct Case {
        std::string name, plaintext, expected;
    } cases[] = {
        {"text after the value", valid_snapshot() + " x", "error: Lioro could not decode the encrypted local vault."},
        {"two values", "{} {}", "error: Lioro could not decode the encrypted local vault."},
        {"not JSON", "vault", "error: Lioro could not decode the encrypted local vault."},
        {"not UTF-8", "\"\xc3\x28\"", "error: Lioro could not decode the encrypted local vault."},
        {"128 levels", std::string(128, '[') + std::string(128, ']'), "error: Lioro could not decode the encrypted local vault."},
        {"schema 2", R"({"schemaVersion":2,"sources":[],"documents":[],"people":[]})",
         "error: The vault snapshot uses an unsupported schema version."},
        {"over the size limit", snapshot_of_size(max_plaintext_bytes + 1),
         "error: The decrypted local vault exceeded Lioro's size limit."},
        {"trailing whitespace is fine", valid_snapshot() + " \r\n\t", valid_snapshot() + " \r\n\t"},
    };
    for (const auto& c : cases) {
        TempFolders folders;
        store_plaintext(folders, c.plaintext);
        const std::string file = read_file(folders.vault_file());
        EXPECT_EQ(load(folders), c.expected) << c.name;
        // A failed load never rewrites or deletes the vault file.
        EXPECT_EQ(read_file(folders.vault_file()), file) << c.name;
    }
}

TEST(VaultStore, UnreadableVaultFilesGiveTheirSentence) {
    TempFolders folders;
    write_file(folders.vault_file(), "");
    EXPECT_EQ(load(folders), "error: Lioro found a vault with an unknown encryption envelope.");
    // An empty file and a short text that is not a full header both count as an unknown envelope.
    write_file(folders.vault_file(), "LIORO-DPAPI-1");
    EXPECT_EQ(load(folders), "error: Lioro found a vault with an unknown encryption envelope.");
}

TEST(VaultStore, ADirectoryAtTheVaultPath) {
    TempFolders folders;
    std::filesystem::create_directories(folders.vault_file());
    // A directory at the vault path loads as no vault.
    EXPECT_EQ(load(folders), "null");
    // The save seals into the temporary file, but the rename over the directory fails.
    EXPECT_EQ(save(folders, valid_snapshot()), "Lioro could not replace the previous encrypted vault.");
    // That failure leaves the sealed temporary file behind.
    EXPECT_EQ(read_file(folders.temporary_file()).substr(0, 14), std::string(envelope_header));
    // Forget cannot remove the directory, and reports that.
    EXPECT_EQ(forget(folders), "Lioro could not remove the encrypted local vault.");
    EXPECT_TRUE(std::filesystem::is_directory(folders.vault_file()));
    // The sealed temporary file goes even so.
    EXPECT_FALSE(std::filesystem::exists(folders.temporary_file()));
}

TEST(VaultStore, DataFolderThatCannotBeCreated) {
    TempFolders folders;
    write_file(folders.root() / "data", "a file where a folder belongs");
    EXPECT_EQ(save(folders, valid_snapshot()), "Lioro could not create its private vault directory.");
}

// A killed save leaves its temporary file sealed under the key that forget keeps: it must go
// with the vault, or the words could still be opened.
TEST(VaultStore, ForgetRemovesTheVaultAndALeftOverTemporaryFile) {
    // Both cases run: a leftover temporary file next to a vault, and one on its own.
    for (bool with_vault : {true, false}) {
        TempFolders folders;
        ASSERT_EQ(save(folders, valid_snapshot()), "saved");
        std::filesystem::copy_file(folders.vault_file(), folders.temporary_file());
        if (!with_vault) std::filesystem::remove(folders.vault_file());
        EXPECT_EQ(forget(folders), "forgotten") << with_vault;
        EXPECT_EQ(load(folders), "null") << with_vault;
        EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir())) << with_vault;
        // A forget with nothing left to remove still succeeds.
        EXPECT_EQ(forget(folders), "forgotten") << "nothing left to remove, " << with_vault;
    }
}

TEST(VaultStore, ALeftOverTemporaryFileIsIgnoredAndRewritten) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    // The leftover is longer than the new envelope, so a save that did not truncate it would keep
    // its trailing bytes.
    write_file(folders.temporary_file(), std::string(100000, 'z'));  // longer than the new file: must be emptied
    // Load reads only the vault file, ignoring the temporary one.
    EXPECT_EQ(load(folders), stored_form(valid_snapshot()));
    ASSERT_EQ(save(folders, valid_snapshot(R"("note":"second")")), "saved");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot(R"("note":"second")")));
    // The rename consumes the temporary file, so none remains after a successful save.
    EXPECT_FALSE(std::filesystem::exists(folders.temporary_file()));
}

// --- faults ----------------------------------------------------------------------------------

TEST(VaultStoreFaults, AVaultThatCannotBeReadGivesItsSentenceAndStays) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    const std::string before = read_file(folders.vault_file());
    // Only the read step fails, so load gives the read sentence and the file is left in place.
    FailingFileSystem failing(Step::read);
    auto loaded = load_vault(folders.app, failing, no_keyring());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.message(), "Lioro could not read the encrypted vault.");
    EXPECT_EQ(read_file(folders.vault_file()), before);
}

TEST(VaultStoreFaults, AFailedStepLeavesThePreviousVaultByteForByte) {
    struct Case {
        Step step;
        std::string expected;
    } cases[] = {
        {Step::create, "Lioro could not write the encrypted vault update."},
        {Step::write, "Lioro could not write the encrypted vault update."},
        {Step::sync, "Lioro could not write the encrypted vault update."},
        {Step::close, "Lioro could not write the encrypted vault update."},
        {Step::rename, "Lioro could not finish the encrypted vault update."},
        {Step::lock, "Lioro could not write the encrypted vault update."},
    };
    for (const auto& c : cases) {
        TempFolders folders;
        ASSERT_EQ(save(folders, valid_snapshot()), "saved");
        const std::string before = read_file(folders.vault_file());
        FailingFileSystem failing(c.step);
        EXPECT_EQ(save(folders, valid_snapshot(R"("note":"new")"), failing), c.expected);
        EXPECT_EQ(read_file(folders.vault_file()), before);
        EXPECT_EQ(load(folders), stored_form(valid_snapshot()));
    }
}

TEST(VaultStoreFaults, AFailureAfterTheRenameIsReportedNotHidden) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    // The directory sync comes after the rename, so the save reports failure even though the new
    // vault is already in place and loads.
    FailingFileSystem failing(Step::sync_directory);
    EXPECT_EQ(save(folders, valid_snapshot(R"("note":"new")"), failing), "Lioro could not finish the encrypted vault update.");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot(R"("note":"new")")));
}

TEST(VaultStoreFaults, AForgetThatMayNotHaveReachedTheDiskIsAFailedForget) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    write_file(folders.temporary_file(), "left over");

    FailingFileSystem held_elsewhere(Step::lock);
    // With the lock failing, forget removes nothing and the vault still loads.
    EXPECT_EQ(forget(folders, held_elsewhere), "Lioro could not remove the encrypted local vault.");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot()));

    // Removed from the folder, but a power cut could still bring the files back.
    FailingFileSystem unflushed(Step::sync_directory);
    EXPECT_EQ(forget(folders, unflushed), "Lioro could not remove the encrypted local vault.");
    // Both files are already gone from the folder, yet forget still fails because the folder was
    // not flushed.
    EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir()));
    // Asked again, the forget flushes the folder although nothing is left to remove.
    EXPECT_EQ(forget(folders), "forgotten");
}

TEST(DirectoryLock, HoldsTheFolderAgainstAnotherHolderUntilLetGoAndAddsNothing) {
    using std::chrono::milliseconds;
    TempFolders folders;
    std::filesystem::create_directories(folders.data_dir());
    {
        // A zero wait tries once. The second holder waits 50 ms and then gives up with
        // EWOULDBLOCK.
        DirectoryLock first(real, folders.data_dir(), milliseconds(0));
        ASSERT_TRUE(first.held());
        DirectoryLock second(real, folders.data_dir(), milliseconds(50));
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.error(), EWOULDBLOCK);
    }
    // Once the first lock's scope ends, the folder can be locked again. The lock leaves no file
    // behind in the folder.
    EXPECT_TRUE(DirectoryLock(real, folders.data_dir(), milliseconds(0)).held());
    EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir()));
    // Locking a folder that does not exist reports ENOENT.
    EXPECT_EQ(DirectoryLock(real, folders.root() / "absent", milliseconds(0)).error(), ENOENT);
}

}  // namespace
}  // namespace halvora::vault
