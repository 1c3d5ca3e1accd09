#include "vault/vault_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dying_file_system.h"
#include "vault_fixture.h"

// What the store promises on Linux beyond the cases both platforms share: owner-only modes, a
// FIFO planted in its way, and a process killed in the middle of a save.
namespace halvora::vault {
namespace {

using testing::DyingFileSystem;
using testing::load;
using testing::read_file;
using testing::save;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;
using testing::snapshot_of_size;

TEST(VaultStoreOnLinux, TheDataFolderAndTheVaultAreOwnerOnly) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    struct stat info;
    ASSERT_EQ(::stat(folders.data_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(folders.vault_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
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

TEST(VaultStoreFaults, ASaveKilledAtAnyPointLeavesTheOldVaultOrTheNewOne) {
    const std::string old_text = stored_form(snapshot_of_size(3 * 1024 * 1024));
    const std::string new_text = stored_form(valid_snapshot(R"("note":"new")"));
    for (int point = 0; point < DyingFileSystem::replace_points; ++point) {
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
