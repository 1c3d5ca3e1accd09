// The walk behind the desktop folder chooser, on the real file system: what a chosen folder
// hands the page, and what it must never hand it.
#include "shell_core/folder_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/runtime_fixtures.h"

namespace halvora {
namespace {

namespace fs = std::filesystem;
using runtime::testing::DataDir;

class FolderWalk : public ::testing::Test {
protected:
    // The chosen folder sits beside a sibling, so that links can point out of it.
    fs::path chosen() const { return temp_.path() / "photos"; }
    fs::path outside() const { return temp_.path() / "elsewhere"; }

    void place(const fs::path& relative) const { temp_.place_file(fs::path("photos") / relative); }

    // The listed paths, relative to the chosen folder, in the order given.
    std::vector<std::string> listed(std::size_t limit = folder_walk_entry_limit) const {
        std::vector<std::string> names;
        for (const std::string& file : list_folder_files(chosen(), limit)) {
            names.push_back(fs::path(file).lexically_relative(fs::canonical(chosen())).string());
        }
        return names;
    }

    DataDir temp_;
};

TEST_F(FolderWalk, ListsEveryFileBelowEachFoldersFilesFirstInNameOrder) {
    for (const char* name : {"z/d.jpg", "2024/deep/c.jpg", "notes.txt", "2024/b.png", "a.jpg", ".hidden.png"}) {
        place(name);
    }
    temp_.place_directory("photos/empty");

    EXPECT_EQ(listed(), (std::vector<std::string>{".hidden.png", "a.jpg", "notes.txt", "2024/b.png",
                                                  "2024/deep/c.jpg", "z/d.jpg"}));
    for (const std::string& file : list_folder_files(chosen())) EXPECT_TRUE(fs::path(file).is_absolute()) << file;
}

TEST_F(FolderWalk, FollowsLinksOnlyInsideAndListsEachFileOnce) {
    place("own.jpg");
    place("albums/summer/beach.jpg");
    temp_.place_file("elsewhere/private.jpg");
    temp_.place_directory("elsewhere/more");
    temp_.place_file("elsewhere/more/other.jpg");

    fs::create_symlink(outside() / "private.jpg", chosen() / "out-file.jpg");
    fs::create_symlink(outside() / "more", chosen() / "out-folder");
    fs::create_symlink("../photos/../elsewhere", chosen() / "out-relative");
    fs::create_symlink(chosen() / "albums", chosen() / "alias");        // the same folder again
    fs::create_symlink("..", chosen() / "albums" / "summer" / "up");    // a loop back up
    fs::create_symlink(chosen(), chosen() / "albums" / "root");         // a loop to the top
    fs::create_symlink("own.jpg", chosen() / "again.jpg");              // a file already listed
    fs::create_hard_link(chosen() / "own.jpg", chosen() / "zz-hard.jpg");
    fs::create_symlink("missing.jpg", chosen() / "dangling.jpg");
    fs::create_symlink("self", chosen() / "self");

    // "again.jpg" comes first in name order, so the file is listed under that name, once.
    EXPECT_EQ(listed(), (std::vector<std::string>{"again.jpg", "albums/summer/beach.jpg"}));
}

TEST_F(FolderWalk, AChosenLinkWalksTheFolderItNames) {
    place("a.jpg");
    place("sub/b.jpg");
    fs::create_symlink(chosen() / "sub", chosen() / "sub-alias");
    fs::create_symlink(chosen(), outside());

    std::vector<std::string> names;
    for (const std::string& file : list_folder_files(outside())) names.push_back(fs::path(file).filename());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(FolderWalk, StopsAtTheEntryLimit) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) place(name);
    // Which three depends on the order the file system reads them in; that there are three,
    // still in name order, does not.
    const std::vector<std::string> names = listed(3);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(FolderWalk, GivesNothingForAMissingFolderOrAFile) {
    EXPECT_TRUE(list_folder_files(chosen()).empty());
    place("a.jpg");
    EXPECT_TRUE(list_folder_files(chosen() / "a.jpg").empty());
}

}  // namespace
}  // namespace halvora
