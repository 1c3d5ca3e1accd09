#pragma once
// The real file system, killing the process at one point of the vault's file work, for the
// tests that stop a save there and look at what it left.
#include <csignal>

#include "vault/file_system.h"

namespace halvora::vault::testing {

class DyingFileSystem : public FileSystem {
public:
    // Points 0 to 7 are the steps of the durable replace; 8 and 9 come before and after the
    // key file is removed once its key has moved into the login keyring.
    static constexpr int replace_points = 8;
    static constexpr int points = 10;

    explicit DyingFileSystem(int point) : point_(point) {}
    FileHandle create(const std::filesystem::path& file, bool exclusive) override {
        at(0);
        FileHandle fd = FileSystem::create(file, exclusive);
        at(1);
        return fd;
    }
    bool write_all(FileHandle fd, std::string_view bytes) override {
        FileSystem::write_all(fd, bytes.substr(0, bytes.size() / 2));
        at(2);
        bool written = FileSystem::write_all(fd, bytes.substr(bytes.size() / 2));
        at(3);
        return written;
    }
    bool sync(FileHandle fd) override {
        bool synced = FileSystem::sync(fd);
        at(4);
        return synced;
    }
    bool close(FileHandle fd) override {
        bool closed = FileSystem::close(fd);
        at(5);
        return closed;
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
        int error = FileSystem::rename(from, to, replace);
        at(6);
        return error;
    }
    bool sync_directory(const std::filesystem::path& directory) override {
        bool synced = FileSystem::sync_directory(directory);
        at(7);
        return synced;
    }
    bool remove(const std::filesystem::path& file) override {
        at(8);
        bool removed = FileSystem::remove(file);
        at(9);
        return removed;
    }

private:
    void at(int point) const {
        if (point == point_) ::raise(SIGKILL);
    }
    int point_;
};

}  // namespace halvora::vault::testing
