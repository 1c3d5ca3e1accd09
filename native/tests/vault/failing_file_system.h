#pragma once
// The real file system, failing one step of the vault's file work, for the tests that look at
// what a failed save, load or forget leaves.
#include <cerrno>

#include "vault/file_system.h"

namespace halvora::vault::testing {

enum class Step { create, write, sync, close, rename, sync_directory, read, lock, none };

class FailingFileSystem : public FileSystem {
public:
    explicit FailingFileSystem(Step step) : step_(step) {}
    // Refused as in a folder the user may not write to.
    FileHandle create(const std::filesystem::path& file, bool exclusive) override {
        if (step_ == Step::create) return errno = EACCES, no_file;
        return FileSystem::create(file, exclusive);
    }
    bool write_all(FileHandle fd, std::string_view bytes) override {
        // Half of it reaches the disk first, as when the disk fills up.
        if (step_ == Step::write) return FileSystem::write_all(fd, bytes.substr(0, bytes.size() / 2)), false;
        return FileSystem::write_all(fd, bytes);
    }
    bool sync(FileHandle fd) override { return step_ != Step::sync && FileSystem::sync(fd); }
    bool close(FileHandle fd) override { return FileSystem::close(fd) && step_ != Step::close; }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
        if (step_ == Step::rename) return EIO;
        return FileSystem::rename(from, to, replace);
    }
    bool sync_directory(const std::filesystem::path& directory) override {
        return step_ != Step::sync_directory && FileSystem::sync_directory(directory);
    }
    bool read_all(const std::filesystem::path& file, std::string& bytes) override {
        return step_ != Step::read && FileSystem::read_all(file, bytes);
    }
    FileHandle lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience) override {
        if (step_ == Step::lock) return errno = EWOULDBLOCK, no_file;
        return FileSystem::lock_directory(directory, patience);
    }

private:
    Step step_;
};

}  // namespace halvora::vault::testing
