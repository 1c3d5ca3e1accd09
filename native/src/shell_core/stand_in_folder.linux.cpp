#include "shell_core/stand_in_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace halvora {
namespace fs = std::filesystem;
namespace {

bool write_stand_in(const fs::path& original, const fs::path& stand_in) {
    struct stat info {};
    if (::stat(original.c_str(), &info) != 0) return false;
    std::error_code error;
    fs::create_directories(stand_in.parent_path(), error);
    if (error) return false;
    const int fd = ::open(stand_in.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Copies the original's access and modification times onto the empty file.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool timed = ::futimens(fd, times) == 0;
    ::close(fd);
    return timed;
}

}  // namespace

std::optional<StandInFolder> StandInFolder::create(const fs::path& base) {
    std::error_code error;
    fs::create_directories(base, error);
    std::string pattern = (base / "app.halvora.local-chosen-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return StandInFolder(fs::path(pattern));
}

StandInFolder::StandInFolder(StandInFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), choices_(other.choices_) {}

StandInFolder::~StandInFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> StandInFolder::stand_in(const fs::path& chosen, const std::vector<std::string>& files) {
    const std::lock_guard lock(choosing_);
    std::error_code error;
    const fs::path root = fs::canonical(chosen, error);
    if (error) return {};
    // The folder itself stays: the sandbox holds it by its place, made when the view started.
    std::vector<fs::path> earlier;
    // Entries are gathered before any is removed, so the listing is not changed under the
    // iterator.
    for (const fs::directory_entry& entry : fs::directory_iterator(path_, error)) earlier.push_back(entry.path());
    for (const fs::path& stale : earlier) fs::remove_all(stale, error);
    const fs::path choice = path_ / std::to_string(++choices_);
    std::vector<std::string> stand_ins;
    stand_ins.reserve(files.size());
    for (const std::string& file : files) {
        // Root /p and file /p/a/b.jpg give a/b.jpg, written to <folder>/3/a/b.jpg for the third
        // choice; a path outside the root starts with .. and is skipped.
        const fs::path relative = fs::path(file).lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..") continue;
        const fs::path stand_in = choice / relative;
        if (write_stand_in(file, stand_in)) stand_ins.push_back(stand_in.string());
    }
    return stand_ins;
}

}  // namespace halvora
