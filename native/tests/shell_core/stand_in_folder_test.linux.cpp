// Stand-ins of a chosen folder's files, on the real file system: what the page's sandbox can
// read of them is a name, a place and a modification time, and nothing is left behind.
#include "shell_core/stand_in_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime_fixtures.h"

namespace halvora {
namespace {

namespace fs = std::filesystem;
using runtime::testing::DataDir;

// Reads a file's modification time with its nanoseconds; a failed stat is reported and a zeroed
// time returned.
struct timespec modified(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mtim;
}

// Sets both access and modification time; flags 0 makes utimensat follow a symbolic link.
void set_modified(const fs::path& path, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class StandIns : public ::testing::Test {
protected:
    fs::path chosen() const { return temp_.path() / "photos"; }

    // Places an empty file under photos and stamps it with the given seconds and a fixed 123456789
    // nanoseconds, so the test can tell whether sub-second time survives.
    fs::path picture(const std::string& relative, time_t seconds) const {
        temp_.place_file(fs::path("photos") / relative);
        set_modified(chosen() / relative, seconds, 123456789);
        return chosen() / relative;
    }

    DataDir temp_;
};

TEST_F(StandIns, KeepEachFilesNameAndPlaceAndTimeButNoContent) {
    const fs::path beach = picture("summer/beach.png", 1720958400);
    const fs::path snow = picture("snow.jpg", 1705320000);
    const fs::path twin = picture("winter/snow.jpg", 1705406400);
    temp_.place_file("elsewhere/stranger.png");
    // An empty optional means the folder could not be made, and the test stops there.
    std::optional<StandInFolder> folder = StandInFolder::create(temp_.path() / "runtime");
    ASSERT_TRUE(folder);

    const std::vector<std::string> stand_ins = folder->stand_in(
        chosen(), {beach.string(), snow.string(), (temp_.path() / "elsewhere/stranger.png").string(),
                   (chosen() / "gone.png").string(), twin.string()});

    // Of five paths, the one outside the chosen folder and the missing gone.png are dropped; the
    // other three keep their order.
    ASSERT_EQ(stand_ins.size(), 3u);
    const std::vector<fs::path> originals{beach, snow, twin};
    for (std::size_t i = 0; i < stand_ins.size(); ++i) {
        const fs::path stand_in = stand_ins[i];
        // The first choice lives under the subfolder "1", mirroring each file's path below the
        // chosen folder, so snow.jpg and winter/snow.jpg do not collide.
        EXPECT_EQ(stand_in.lexically_relative(folder->path() / "1"), originals[i].lexically_relative(chosen()));
        EXPECT_EQ(fs::file_size(stand_in), 0u);
        EXPECT_EQ(modified(stand_in).tv_sec, modified(originals[i]).tv_sec);
        EXPECT_EQ(modified(stand_in).tv_nsec, 123456789);
    }
}

TEST_F(StandIns, ANewChoiceReplacesTheLastInTheSameFolderAndNothingOutlivesIt) {
    const fs::path first = picture("a.png", 1720958400);
    const fs::path second = picture("b.png", 1705320000);
    fs::path kept;
    {
        std::optional<StandInFolder> folder = StandInFolder::create(temp_.path() / "runtime");
        ASSERT_TRUE(folder);
        kept = folder->path();
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);
        // Taken before any choice, to compare the folder's inode afterwards.
        const struct stat before = [&] { struct stat info {}; ::stat(kept.c_str(), &info); return info; }();

        const std::string earlier = folder->stand_in(chosen(), {first.string()}).at(0);
        const std::string later = folder->stand_in(chosen(), {second.string()}).at(0);
        EXPECT_FALSE(fs::exists(earlier));
        EXPECT_TRUE(fs::exists(later));

        struct stat after {};
        ASSERT_EQ(::stat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the folder the sandbox was shown is still the same one";
    }
    // Destroying the StandInFolder deletes its folder and everything in it.
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace halvora
