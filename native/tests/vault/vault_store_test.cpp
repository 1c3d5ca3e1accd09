#include "vault/vault_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vault/user_seal.h"
#include "vault/vault_envelope.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::read_file;
using testing::save_text;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;
using testing::write_file;

FileSystem& real = system_file_system();

std::string load(const TempFolders& folders) {
    auto loaded = load_vault(folders.app, real);
    return loaded ? *loaded : "error: " + loaded.message();
}

std::string save(const TempFolders& folders, std::string_view text, FileSystem& fs = real) {
    auto saved = save_text(folders.app, fs, text);
    return saved ? "saved" : saved.message();
}

std::string forget(const TempFolders& folders, FileSystem& fs = real) {
    auto forgotten = forget_vault(folders.app, fs);
    return forgotten ? "forgotten" : forgotten.message();
}

// Seals any plaintext into the vault file, as a stored vault that the page never sent.
void store_plaintext(const TempFolders& folders, std::string_view plaintext) {
    std::string bytes;
    ASSERT_TRUE(seal_envelope(UserSeal(folders.app, real, folders.vault_file()), plaintext, bytes));
    write_file(folders.vault_file(), bytes);
}

// The compact text of a valid snapshot padded, in a member the contract never reads, to `size`.
std::string snapshot_of_size(std::size_t size) {
    const std::string bare = valid_snapshot(R"("zpad":"")");
    return valid_snapshot(R"("zpad":")" + std::string(size - bare.size(), 'p') + "\"");
}

TEST(VaultPath, IsTheFileInTheDataFolderOrTheSentence) {
    TempFolders folders;
    EXPECT_EQ(*vault_path(folders.app), folders.data_dir() / "lioro-local-vault.v1.dpapi");
    AppHandle lost{[] { return Result<std::filesystem::path>(fail("no home")); }, {}};
    for (auto result : {vault_path(lost).failure(), fail(load_vault(lost, real).message()),
                        fail(save_text(lost, real, valid_snapshot()).message()), fail(forget_vault(lost, real).message())})
        EXPECT_EQ(result.message, "Lioro could not resolve its private local-data directory.");
}

TEST(VaultStore, WithNoVaultLoadAndForgetGiveNullAndCreateNothing) {
    TempFolders folders;
    EXPECT_EQ(load(folders), "null");
    EXPECT_EQ(forget(folders), "forgotten");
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
    // The data folder is made owner-only, like the key's.
    struct stat info;
    ASSERT_EQ(::stat(folders.data_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(folders.vault_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(folders.vault_file()).substr(0, 14), std::string(envelope_header));
}

TEST(VaultStore, SizeLimitIsExactAndAnOversizedSaveWritesNothing) {
    TempFolders folders;
    const std::string at_limit = snapshot_of_size(max_plaintext_bytes);
    ASSERT_EQ(at_limit.size(), 12'582'912u);
    ASSERT_EQ(save(folders, at_limit), "saved");
    EXPECT_EQ(load(folders).size(), 12'582'912u);

    TempFolders fresh;
    EXPECT_EQ(save(fresh, snapshot_of_size(max_plaintext_bytes + 1)), "The local vault exceeded Lioro's 12 MB safety limit.");
    EXPECT_FALSE(std::filesystem::exists(fresh.root() / "data"));
    EXPECT_FALSE(std::filesystem::exists(fresh.root() / "config"));

    const std::string before = read_file(folders.vault_file());
    EXPECT_EQ(save(folders, snapshot_of_size(max_plaintext_bytes + 1)), "The local vault exceeded Lioro's 12 MB safety limit.");
    EXPECT_EQ(read_file(folders.vault_file()), before);
}

TEST(VaultStore, ASnapshotBreakingTheContractTouchesNothing) {
    TempFolders folders;
    EXPECT_EQ(save(folders, R"({"schemaVersion":1,"sources":[{"privacy":{"localOnly":false}}],"documents":[],"people":[]})"),
              "A source tried to weaken Lioro Local's privacy contract.");
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "data"));
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "config"));
}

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
        EXPECT_EQ(read_file(folders.vault_file()), file) << c.name;
    }
}

TEST(VaultStore, UnreadableVaultFilesGiveTheirSentence) {
    TempFolders folders;
    write_file(folders.vault_file(), "");
    EXPECT_EQ(load(folders), "error: Lioro found a vault with an unknown encryption envelope.");
    write_file(folders.vault_file(), "LIORO-DPAPI-1");
    EXPECT_EQ(load(folders), "error: Lioro found a vault with an unknown encryption envelope.");
}

TEST(VaultStore, ADirectoryAtTheVaultPath) {
    TempFolders folders;
    std::filesystem::create_directories(folders.vault_file());
    EXPECT_EQ(load(folders), "null");
    EXPECT_EQ(save(folders, valid_snapshot()), "Lioro could not replace the previous encrypted vault.");
    EXPECT_EQ(read_file(folders.temporary_file()).substr(0, 14), std::string(envelope_header));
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
    for (bool with_vault : {true, false}) {
        TempFolders folders;
        ASSERT_EQ(save(folders, valid_snapshot()), "saved");
        std::filesystem::copy_file(folders.vault_file(), folders.temporary_file());
        if (!with_vault) std::filesystem::remove(folders.vault_file());
        EXPECT_EQ(forget(folders), "forgotten") << with_vault;
        EXPECT_EQ(load(folders), "null") << with_vault;
        EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir())) << with_vault;
        EXPECT_EQ(forget(folders), "forgotten") << "nothing left to remove, " << with_vault;
    }
}

TEST(VaultStore, ALeftOverTemporaryFileIsIgnoredAndRewritten) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    write_file(folders.temporary_file(), std::string(100000, 'z'));  // longer than the new file: must be emptied
    EXPECT_EQ(load(folders), stored_form(valid_snapshot()));
    ASSERT_EQ(save(folders, valid_snapshot(R"("note":"second")")), "saved");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot(R"("note":"second")")));
    EXPECT_FALSE(std::filesystem::exists(folders.temporary_file()));
}

// --- faults ----------------------------------------------------------------------------------

enum class Step { create, write, sync, close, rename, sync_directory, read, lock, none };

// The real file system, failing one step of the vault's file work.
class FailingFileSystem : public FileSystem {
public:
    explicit FailingFileSystem(Step step) : step_(step) {}
    int create(const std::filesystem::path& file, bool exclusive) override {
        if (step_ == Step::create) return errno = EACCES, -1;
        return FileSystem::create(file, exclusive);
    }
    bool write_all(int fd, std::string_view bytes) override {
        // Half of it reaches the disk first, as when the disk fills up.
        if (step_ == Step::write) return FileSystem::write_all(fd, bytes.substr(0, bytes.size() / 2)), false;
        return FileSystem::write_all(fd, bytes);
    }
    bool sync(int fd) override { return step_ != Step::sync && FileSystem::sync(fd); }
    bool close(int fd) override { return FileSystem::close(fd) && step_ != Step::close; }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
        if (step_ == Step::rename) return EIO;
        return FileSystem::rename(from, to, replace);
    }
    bool sync_directory(const std::filesystem::path& directory) override {
        return step_ != Step::sync_directory && FileSystem::sync_directory(directory);
    }
    bool read_all(const std::filesystem::path& file, std::string& bytes) override {
        return step_ != Step::read && FileSystem::read_all(file, bytes);
    }
    int lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience) override {
        if (step_ == Step::lock) return errno = EWOULDBLOCK, -1;
        return FileSystem::lock_directory(directory, patience);
    }

private:
    Step step_;
};

TEST(VaultStoreFaults, AVaultThatCannotBeReadGivesItsSentenceAndStays) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    const std::string before = read_file(folders.vault_file());
    FailingFileSystem failing(Step::read);
    auto loaded = load_vault(folders.app, failing);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.message(), "Lioro could not read the encrypted vault.");
    EXPECT_EQ(read_file(folders.vault_file()), before);
}

// A FIFO at the temporary path has no reader: a save that opened it blocking would never return.
TEST(VaultStoreFaults, AFifoAtTheTemporaryPathFailsTheSaveInsteadOfWaiting) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    const std::string before = read_file(folders.vault_file());
    ASSERT_EQ(::mkfifo(folders.temporary_file().c_str(), 0600), 0);
    ::alarm(30);  // a regression ends the test program instead of hanging it
    EXPECT_EQ(save(folders, valid_snapshot(R"("note":"new")")), "Lioro could not write the encrypted vault update.");
    ::alarm(0);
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
    FailingFileSystem failing(Step::sync_directory);
    EXPECT_EQ(save(folders, valid_snapshot(R"("note":"new")"), failing), "Lioro could not finish the encrypted vault update.");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot(R"("note":"new")")));
}

TEST(VaultStoreFaults, AForgetThatMayNotHaveReachedTheDiskIsAFailedForget) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    write_file(folders.temporary_file(), "left over");

    FailingFileSystem held_elsewhere(Step::lock);
    EXPECT_EQ(forget(folders, held_elsewhere), "Lioro could not remove the encrypted local vault.");
    EXPECT_EQ(load(folders), stored_form(valid_snapshot()));

    // Removed from the folder, but a power cut could still bring the files back.
    FailingFileSystem unflushed(Step::sync_directory);
    EXPECT_EQ(forget(folders, unflushed), "Lioro could not remove the encrypted local vault.");
    EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir()));
    // Asked again, the forget flushes the folder although nothing is left to remove.
    EXPECT_EQ(forget(folders), "forgotten");
}

TEST(DirectoryLock, HoldsTheFolderAgainstAnotherHolderUntilLetGoAndAddsNothing) {
    using std::chrono::milliseconds;
    TempFolders folders;
    std::filesystem::create_directories(folders.data_dir());
    {
        DirectoryLock first(real, folders.data_dir(), milliseconds(0));
        ASSERT_TRUE(first.held());
        DirectoryLock second(real, folders.data_dir(), milliseconds(50));
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.error(), EWOULDBLOCK);
    }
    EXPECT_TRUE(DirectoryLock(real, folders.data_dir(), milliseconds(0)).held());
    EXPECT_TRUE(std::filesystem::is_empty(folders.data_dir()));
    EXPECT_EQ(DirectoryLock(real, folders.root() / "absent", milliseconds(0)).error(), ENOENT);
}

// The real file system, killing the process at one point of the vault's file work.
class DyingFileSystem : public FileSystem {
public:
    explicit DyingFileSystem(int point) : point_(point) {}
    int create(const std::filesystem::path& file, bool exclusive) override {
        at(0);
        int fd = FileSystem::create(file, exclusive);
        at(1);
        return fd;
    }
    bool write_all(int fd, std::string_view bytes) override {
        FileSystem::write_all(fd, bytes.substr(0, bytes.size() / 2));
        at(2);
        bool written = FileSystem::write_all(fd, bytes.substr(bytes.size() / 2));
        at(3);
        return written;
    }
    bool sync(int fd) override {
        bool synced = FileSystem::sync(fd);
        at(4);
        return synced;
    }
    bool close(int fd) override {
        bool closed = FileSystem::close(fd);
        at(5);
        return closed;
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
        int error = FileSystem::rename(from, to, replace);
        at(6);
        return error;
    }
    bool sync_directory(const std::filesystem::path& directory) override {
        bool synced = FileSystem::sync_directory(directory);
        at(7);
        return synced;
    }
    static constexpr int points = 8;

private:
    void at(int point) const {
        if (point == point_) ::raise(SIGKILL);
    }
    int point_;
};

TEST(VaultStoreFaults, ASaveKilledAtAnyPointLeavesTheOldVaultOrTheNewOne) {
    const std::string old_text = stored_form(snapshot_of_size(3 * 1024 * 1024));
    const std::string new_text = stored_form(valid_snapshot(R"("note":"new")"));
    for (int point = 0; point < DyingFileSystem::points; ++point) {
        TempFolders folders;
        ASSERT_EQ(save(folders, old_text), "saved");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DyingFileSystem dying(point);
            save(folders, new_text, dying);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "point " << point;
        std::string loaded = load(folders);
        EXPECT_TRUE(loaded == old_text || loaded == new_text) << "point " << point << ": " << loaded.substr(0, 80);
        // Once the rename has happened the new vault is the one in place.
        if (point >= 6) {
            EXPECT_EQ(loaded, new_text) << "point " << point;
        }
        ASSERT_EQ(save(folders, valid_snapshot()), "saved") << "the next save recovers, point " << point;
    }
}

}  // namespace
}  // namespace halvora::vault
