#pragma once
// The vault's file work, one step per call, so that tests can make any step fail or stop the
// process there. The base class is the platform's real file system; each platform defines it in
// its own file (file_system.linux.cpp, file_system.win32.cpp). Failures are told with errno
// values on both, so that the steps above decide alike.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace halvora::vault {

// An open file or held folder: a descriptor on Linux, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle no_file = -1;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens `file` for writing, for this user only, never through a link at that name. With
    // `exclusive` the file must not exist yet; otherwise an existing one is emptied. Gives the
    // handle, or no_file with errno set.
    virtual FileHandle create(const std::filesystem::path& file, bool exclusive);
    // Every byte or failure; a short write is retried, never silently accepted. The disk is
    // set to work on what was written, so that a later sync waits for less.
    virtual bool write_all(FileHandle file, std::string_view bytes);
    virtual bool sync(FileHandle file);
    virtual bool close(FileHandle file);
    // 0 or the errno. With `replace` false an existing target is never overwritten (EEXIST).
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
    virtual bool sync_directory(const std::filesystem::path& directory);
    // Creates the directory and every missing ancestor, each for this user only; an existing
    // directory is fine.
    virtual bool create_private_directories(const std::filesystem::path& directory);
    // The whole file into `bytes` (its old content replaced, its capacity kept).
    virtual bool read_all(const std::filesystem::path& file, std::string& bytes);
    // False with errno set (ENOENT when nothing is there).
    virtual bool remove(const std::filesystem::path& file);
    // Holds `directory` exclusively against every process that asks for it the same way,
    // waiting up to `patience` while another holds it. Adds nothing to the directory. Gives the
    // handle for unlock_directory, or no_file with errno set (EWOULDBLOCK when still held,
    // ENOENT or ENOTDIR when there is no such directory).
    virtual FileHandle lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience);
    virtual void unlock_directory(FileHandle held);
};

// A directory held for the life of the object (see lock_directory).
class DirectoryLock {
public:
    DirectoryLock(FileSystem& fs, const std::filesystem::path& directory, std::chrono::milliseconds patience)
        : fs_(fs), held_(fs.lock_directory(directory, patience)), error_(held_ == no_file ? errno : 0) {}
    ~DirectoryLock() {
        if (held_ != no_file) fs_.unlock_directory(held_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return held_ != no_file; }
    // Why it is not held: the errno of lock_directory.
    int error() const { return error_; }

private:
    FileSystem& fs_;
    FileHandle held_;
    int error_;
};

// The platform's file system, as the commands use it.
FileSystem& system_file_system();

enum class ReplaceOutcome {
    done,
    not_written,        // the temporary file could not be created, written, flushed or closed
    target_in_the_way,  // the target exists and cannot be replaced (a directory, say)
    not_moved,          // the rename failed for another reason
    not_flushed,        // renamed, but the directory could not be flushed to the disk
    not_filled,         // the bytes' source, or before_move, stopped, with no write failed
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
// at the first stretch: a source that stops before it leaves nothing behind. `before_move`, when
// given, runs once the temporary file is whole and flushed, before it moves: false stops there,
// the temporary file removed and the target untouched.
ReplaceOutcome durable_replace(FileSystem& fs, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, const ByteSource& source,
                               bool exclusive = false, const std::function<bool()>& before_move = {});

}  // namespace halvora::vault
