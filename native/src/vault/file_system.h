#pragma once
// The vault's file work, one step per call, so that tests can make any step fail or stop the
// process there. The base class is the real POSIX file system.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace halvora::vault {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens `file` for writing, owner-only (0600), never through a link at that name. With
    // `exclusive` the file must not exist yet; otherwise an existing one is emptied. Gives the
    // descriptor, or -1 with errno set.
    virtual int create(const std::filesystem::path& file, bool exclusive);
    // Every byte or failure; a short write is retried, never silently accepted. The disk is
    // set to work on what was written, so that a later sync waits for less.
    virtual bool write_all(int fd, std::string_view bytes);
    virtual bool sync(int fd);
    virtual bool close(int fd);
    // 0 or the errno. With `replace` false an existing target is never overwritten (EEXIST).
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
    virtual bool sync_directory(const std::filesystem::path& directory);
    // Creates the directory and every missing ancestor, each owner-only (0700); an existing
    // directory is fine.
    virtual bool create_private_directories(const std::filesystem::path& directory);
    // The whole file into `bytes` (its old content replaced, its capacity kept).
    virtual bool read_all(const std::filesystem::path& file, std::string& bytes);
    // False with errno set (ENOENT when nothing is there).
    virtual bool remove(const std::filesystem::path& file);
    // Holds `directory` exclusively against every process that asks for it the same way,
    // waiting up to `patience` while another holds it. Adds nothing to the directory. Gives the
    // descriptor for unlock_directory, or -1 with errno set (EWOULDBLOCK when still held).
    virtual int lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience);
    virtual void unlock_directory(int fd);
};

// A directory held for the life of the object (see lock_directory).
class DirectoryLock {
public:
    DirectoryLock(FileSystem& fs, const std::filesystem::path& directory, std::chrono::milliseconds patience)
        : fs_(fs), fd_(fs.lock_directory(directory, patience)), error_(fd_ < 0 ? errno : 0) {}
    ~DirectoryLock() {
        if (fd_ >= 0) fs_.unlock_directory(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why it is not held: the errno of lock_directory.
    int error() const { return error_; }

private:
    FileSystem& fs_;
    int fd_;
    int error_;
};

// The plain POSIX file system the commands use.
FileSystem& system_file_system();

enum class ReplaceOutcome {
    done,
    not_written,        // the temporary file could not be created, written, flushed or closed
    target_in_the_way,  // the target exists and cannot be replaced (a directory, say)
    not_moved,          // the rename failed for another reason
    not_flushed,        // renamed, but the directory could not be flushed to the disk
    not_filled,         // the bytes' source stopped, with no write failed
};

// Writes `bytes` to `temporary`, flushes it, renames it over `target` and flushes the
// directory: `target` holds its old content or the new one, never neither and never a part.
// With `exclusive` the temporary file must be new and an existing target is never replaced.
ReplaceOutcome durable_replace(FileSystem& fs, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, std::string_view bytes,
                               bool exclusive = false);

// The bytes of a file as they become ready: a source hands each stretch, in order, to `write`
// (false once the file cannot take it) and gives false when it stopped.
using ByteWriter = std::function<bool(std::string_view)>;
using ByteSource = std::function<bool(const ByteWriter& write)>;

// As above, writing each stretch while the source makes the next. The temporary file is made
// at the first stretch: a source that stops before it leaves nothing behind.
ReplaceOutcome durable_replace(FileSystem& fs, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, const ByteSource& source,
                               bool exclusive = false);

}  // namespace halvora::vault
