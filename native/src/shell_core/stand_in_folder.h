#pragma once
// Stand-ins for the files of a chosen folder: empty files with the same names and modification
// times, in a private folder of the app's own. The desktop web view's sandbox cannot see the
// user's folders, so a page that is handed the real files reads every modification time as
// "now"; handed stand-ins inside a folder the sandbox can see, it reads the real times, and
// never the files' contents.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class StandInFolder {
public:
    // A new folder, for the user alone, under `base` (the session's runtime folder); none when
    // it cannot be made.
    static std::optional<StandInFolder> create(const std::filesystem::path& base);

    StandInFolder(StandInFolder&& other) noexcept;
    StandInFolder& operator=(StandInFolder&&) = delete;
    StandInFolder(const StandInFolder&) = delete;
    ~StandInFolder();  // removes the folder with everything in it

    const std::filesystem::path& path() const { return path_; }

    // Stands in for `files` (paths below the folder `chosen`, as the folder walk gives them):
    // each becomes an empty file at the same place below a new subfolder, with the same
    // modification time. Gives the stand-ins' paths, in the order of `files`; a file whose time
    // cannot be read or whose stand-in cannot be written is left out. Earlier stand-ins are
    // removed first: a page reads a choice's files when it makes it. One choice at a time is
    // written, from whichever thread.
    std::vector<std::string> stand_in(const std::filesystem::path& chosen,
                                      const std::vector<std::string>& files);

private:
    explicit StandInFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
    std::mutex choosing_;
    unsigned choices_ = 0;
};

}  // namespace halvora
