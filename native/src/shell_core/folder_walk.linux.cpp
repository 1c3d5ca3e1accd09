/*
 * Walks a canonical root depth first, telling files and folders apart by device and inode so each
 * is kept once. visit reads one folder's sorted entries, keeps new files at once and queues new
 * folders, then descends into them, so files come before subfolders. One entry budget is shared by
 * the whole walk, and a link counts only when its canonical target lies under the root.
 */
#include "shell_core/folder_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace halvora {
namespace fs = std::filesystem;
namespace {

using Identity = std::pair<dev_t, ino_t>;

bool lies_within(const fs::path& root, const fs::path& target) {
    // Compares whole path components: root /a/b holds /a/b/c but not /a/bc, whose last component
    // differs.
    const auto [root_end, target_at] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return root_end == root.end();
}

class FolderWalk {
public:
    FolderWalk(fs::path root, std::size_t entry_limit) : root_(std::move(root)), budget_(entry_limit) {}

    std::vector<std::string> run() && {
        struct stat info {};
        if (::stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
        // The root is marked seen first, so a link inside it pointing back at it is not walked
        // again.
        seen_folders_.insert({info.st_dev, info.st_ino});
        visit(root_);
        return std::move(files_);
    }

private:
    // Depth first, so the stack of open folders is as deep as the tree, which the kernel bounds
    // (a path is at most PATH_MAX long).
    void visit(const fs::path& folder) {
        std::vector<fs::path> folders;
        for (const fs::path& entry : sorted_entries(folder)) {
            struct stat info {};
            if (!resolve(entry, info)) continue;
            const Identity identity{info.st_dev, info.st_ino};
            if (S_ISDIR(info.st_mode)) {
                if (seen_folders_.insert(identity).second) folders.push_back(entry);
            } else if (S_ISREG(info.st_mode)) {
                if (seen_files_.insert(identity).second) files_.push_back(entry.string());
            }
        }
        for (const fs::path& child : folders) visit(child);
    }

    std::vector<fs::path> sorted_entries(const fs::path& folder) {
        std::vector<fs::path> entries;
        std::error_code error;
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        // The budget counts entries read, not files listed, and once spent every later folder
        // reads as empty; a read error keeps the entries gathered before it.
        for (; !error && it != fs::directory_iterator() && budget_ > 0; it.increment(error)) {
            entries.push_back(it->path());
            --budget_;
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // What an entry stands for: itself, or for a link, what it points to when that lies inside
    // the chosen folder.
    bool resolve(const fs::path& entry, struct stat& info) const {
        if (::lstat(entry.c_str(), &info) != 0) return false;
        if (!S_ISLNK(info.st_mode)) return true;
        std::error_code error;
        // canonical resolves every link in the chain, so the check judges the final target.
        const fs::path target = fs::canonical(entry, error);
        if (error || !lies_within(root_, target)) return false;
        return ::stat(target.c_str(), &info) == 0;
    }

    const fs::path root_;
    std::size_t budget_;
    std::set<Identity> seen_folders_;
    std::set<Identity> seen_files_;
    std::vector<std::string> files_;
};

}  // namespace

std::vector<std::string> list_folder_files(const fs::path& folder, std::size_t entry_limit) {
    std::error_code error;
    // The root is made canonical so it compares component by component with canonical link
    // targets.
    fs::path root = fs::canonical(folder, error);
    if (error) return {};
    return FolderWalk(std::move(root), entry_limit).run();
}

}  // namespace halvora
