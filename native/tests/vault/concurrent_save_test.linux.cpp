// Two windows are two processes saving into one data folder, through the one temporary file.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::save_text;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;

// Runs `save` in a child process that starts when `start` reaches its end of file, and gives
// the child's id.
template <class Save>
pid_t spawn_saver(int start[2], Save save) {
    pid_t child = ::fork();
    if (child == 0) {
        ::close(start[1]);
        char ignored;
        while (::read(start[0], &ignored, 1) > 0) {
        }
        ::_exit(save() ? 0 : 1);
    }
    return child;
}

// A save that reports success is on disk unless a later save that also reported success
// replaced it. Each round starts with no key, so the two also race to make the first one.
TEST(ConcurrentSaves, ASaveReportedDoneIsNeverLostAndNeitherFails) {
    constexpr int rounds = 120;
    int lost = 0, failed = 0;
    for (int round = 0; round < rounds; ++round) {
        TempFolders folders;
        // Large enough that writing the temporary file takes a while.
        const std::string pad(256 * 1024, 'p');
        const std::string snapshots[2] = {
            stored_form(valid_snapshot(R"("note":"first )" + std::to_string(round) + R"(","zpad":")" + pad + "\"")),
            stored_form(valid_snapshot(R"("note":"second )" + std::to_string(round) + R"(","zpad":")" + pad + "\"")),
        };
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = spawn_saver(start, [&] { return bool(save_text(folders.app, system_file_system(), snapshots[i])); });
            ASSERT_GE(children[i], 0);
        }
        ::close(start[0]);
        ::close(start[1]);  // both go

        bool done[2];
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
            ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
            done[i] = WEXITSTATUS(status) == 0;
        }
        auto loaded = load_vault(folders.app, system_file_system(), no_keyring());
        bool kept = loaded && ((done[0] && *loaded == snapshots[0]) || (done[1] && *loaded == snapshots[1]));
        if (!kept) {
            ++lost;
            ADD_FAILURE() << "round " << round << ": done " << done[0] << done[1] << ", the vault holds "
                          << (loaded ? loaded->substr(0, 60) : "error: " + loaded.message());
        }
        if (!done[0] || !done[1]) ++failed;
    }
    EXPECT_EQ(lost, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(failed, 0) << "rounds in which a save failed, of " << rounds;
}

}  // namespace
}  // namespace halvora::vault
