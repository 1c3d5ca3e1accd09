#include "vault/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace halvora::vault {

FileHandle FileSystem::create(const std::filesystem::path& file, bool exclusive) {
    // O_NONBLOCK: opening a FIFO planted at the name would otherwise wait for a reader forever,
    // freezing the window; it changes nothing for a regular file.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
    int fd;
    do fd = ::open(file.c_str(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool FileSystem::write_all(FileHandle file, std::string_view bytes) {
    const int fd = static_cast<int>(file);
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Only starts the write-back, without waiting; durability still comes from sync. Where
    // the file system cannot, sync does all the work as before.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool FileSystem::sync(FileHandle file) { return ::fsync(static_cast<int>(file)) == 0; }

bool FileSystem::close(FileHandle file) { return ::close(static_cast<int>(file)) == 0; }

int FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
    int result = replace ? ::rename(from.c_str(), to.c_str())
                         : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    return result == 0 ? 0 : errno;
}

bool FileSystem::sync_directory(const std::filesystem::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool FileSystem::create_private_directories(const std::filesystem::path& directory) {
    struct stat info;
    if (::stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (directory.has_parent_path() && directory.parent_path() != directory &&
        !create_private_directories(directory.parent_path()))
        return false;
    if (::mkdir(directory.c_str(), 0700) == 0) return true;
    // Another process may have made it in the meantime.
    return errno == EEXIST && ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSystem::read_all(const std::filesystem::path& file, std::string& bytes) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool read_whole = false;
    if (::fstat(fd, &info) == 0) {
        try {
            // Room for the file and for the read that finds its end, so that the filled buffer
            // is not moved: a move would leave the old copy behind in freed memory.
            constexpr std::size_t step = 65536;
            bytes.clear();
            bytes.reserve(static_cast<std::size_t>(info.st_size) + step);
            bytes.resize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            // The size is only a hint: a file that changes length while read is still read whole.
            for (;;) {
                if (done == bytes.size()) bytes.resize(bytes.size() + step);
                ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) break;
                if (got == 0) {
                    bytes.resize(done);
                    read_whole = true;
                    break;
                }
                done += static_cast<std::size_t>(got);
            }
        } catch (const std::bad_alloc&) {
            // A file too large for memory is a read failure like any other.
        }
    }
    ::close(fd);
    return read_whole;
}

bool FileSystem::remove(const std::filesystem::path& file) { return ::unlink(file.c_str()) == 0; }

// flock on the directory itself: every process that saves into it holds the same lock, and no
// lock file joins the vault in the folder. The kernel lets go when a holder exits or dies.
FileHandle FileSystem::lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience) {
    int fd;
    do fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Polled rather than blocking, so that a holder that hangs (stopped in a debugger, say)
    // costs this window a bounded wait and a failed command, not a frozen window.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            errno = error;
            return -1;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    return fd;
}

void FileSystem::unlock_directory(FileHandle held) { ::close(static_cast<int>(held)); }

}  // namespace halvora::vault
