/*
 * durable_replace writes bytes to a temporary file, syncs and closes it, optionally asks
 * before_move, renames it onto the target and syncs the directory, mapping each failing stage to
 * its own ReplaceOutcome. The byte-string overload wraps the bytes in a source that writes once.
 */
#include "vault/file_system.h"

namespace halvora::vault {

FileSystem& system_file_system() {
    static FileSystem platform;
    return platform;
}

ReplaceOutcome durable_replace(FileSystem& fs, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, std::string_view bytes, bool exclusive) {
    return durable_replace(fs, temporary, target, [bytes](const ByteWriter& write) { return write(bytes); },
                           exclusive);
}

ReplaceOutcome durable_replace(FileSystem& fs, const std::filesystem::path& temporary,
                               const std::filesystem::path& target, const ByteSource& source, bool exclusive,
                               const std::function<bool()>& before_move) {
    FileHandle file = no_file;
    bool write_failed = false;
    ByteWriter write = [&](std::string_view bytes) {
        if (write_failed) return false;
        // The file is created lazily on the first write, so a source that fails before writing
        // creates nothing.
        if (file == no_file) file = fs.create(temporary, exclusive);
        write_failed = file == no_file || !fs.write_all(file, bytes);
        return !write_failed;
    };
    bool filled = source(write);
    if (!write_failed && filled && file == no_file) write({});  // an empty file is still made
    if (write_failed || !filled) {
        if (file != no_file) fs.close(file);
        return write_failed ? ReplaceOutcome::not_written : ReplaceOutcome::not_filled;
    }
    bool synced = fs.sync(file);
    if (!fs.close(file) || !synced) return ReplaceOutcome::not_written;
    // A veto once the file is complete removes it and reports not_filled.
    if (before_move && !before_move()) {
        fs.remove(temporary);
        return ReplaceOutcome::not_filled;
    }

    if (int error = fs.rename(temporary, target, !exclusive); error != 0) {
        // These errors mean something occupies the target, such as a directory or a non-empty
        // folder, as distinct from other rename failures.
        bool in_the_way = error == EISDIR || error == ENOTEMPTY || error == EEXIST || error == EBUSY;
        return in_the_way ? ReplaceOutcome::target_in_the_way : ReplaceOutcome::not_moved;
    }
    // Until the directory is flushed the rename may not survive a power cut.
    return fs.sync_directory(target.parent_path()) ? ReplaceOutcome::done : ReplaceOutcome::not_flushed;
}

}  // namespace halvora::vault
