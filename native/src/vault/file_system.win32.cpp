#include "vault/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <windows.h>

namespace halvora::vault {
namespace {

HANDLE as_handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle as_file(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? no_file : reinterpret_cast<FileHandle>(handle);
}

// The errno that the steps shared with Linux decide on, for a Windows error.
int errno_for(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}

// Sets errno from the last Windows error; gives `result` for a one-line return.
template <typename T>
T failed(T result) {
    errno = errno_for(::GetLastError());
    return result;
}

DWORD attributes_of(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

bool is_directory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// WriteFile and ReadFile count in 32 bits; a gigabyte at a time stays well inside.
constexpr DWORD largest_step = 1u << 30;

// The folder lock is a named mutex, one name per folder, in this session's namespace: every
// window of the user meets the same one, nothing is added to the folder, and Windows lets go
// when a holder exits or dies. The name is a hash of the folder's path, folded to lower case
// as the file system compares names.
std::wstring lock_name(const std::filesystem::path& directory) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t unit : directory.native()) {
        hash ^= static_cast<std::uint64_t>(std::towlower(unit));
        hash *= 0x100000001b3ull;
    }
    wchar_t hex[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = L"0123456789abcdef"[hash & 15];
    hex[16] = L'\0';
    return std::wstring(L"Local\\app.halvora.local.folder-") + hex;
}

// A Windows mutex is held per thread and may be taken again by its holder, where a Linux lock
// refuses a second holder in the same process too. The folders this process holds are kept
// here, so that both platforms refuse alike.
struct HeldFolders {
    std::mutex guard;
    std::map<HANDLE, std::wstring> by_handle;

    bool claim(const std::wstring& name) {
        std::lock_guard lock(guard);
        for (const auto& [handle, held] : by_handle)
            if (held == name) return false;
        by_handle.emplace(nullptr, name);
        return true;
    }
    void settle(const std::wstring& name, HANDLE mutex) {
        std::lock_guard lock(guard);
        by_handle.erase(nullptr);
        if (mutex) by_handle.emplace(mutex, name);
    }
    void release(HANDLE mutex) {
        std::lock_guard lock(guard);
        by_handle.erase(mutex);
    }
};

HeldFolders& held_folders() {
    static HeldFolders folders;
    return folders;
}

}  // namespace

FileHandle FileSystem::create(const std::filesystem::path& file, bool exclusive) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link planted at the name, not what it points to,
    // and the link is then refused, as O_NOFOLLOW refuses one on Linux. The new file takes
    // the folder's inherited access, which in LocalAppData is the user's alone.
    HANDLE file_handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, exclusive ? CREATE_NEW : CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file_handle == INVALID_HANDLE_VALUE) return failed(no_file);
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file_handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(file_handle);
        errno = ELOOP;
        return no_file;
    }
    return as_file(file_handle);
}

bool FileSystem::write_all(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), largest_step));
        if (!::WriteFile(as_handle(file), bytes.data(), step, &written, nullptr) || written == 0) return failed(false);
        bytes.remove_prefix(written);
    }
    return true;
}

bool FileSystem::sync(FileHandle file) { return ::FlushFileBuffers(as_handle(file)) || failed(false); }

bool FileSystem::close(FileHandle file) { return ::CloseHandle(as_handle(file)) || failed(false); }

// MOVEFILE_WRITE_THROUGH: the call returns only once the move is on the disk. Without
// MOVEFILE_REPLACE_EXISTING an existing target is never overwritten.
int FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    const DWORD error = ::GetLastError();
    // A folder standing at the target is told only as "access denied".
    if (error == ERROR_ACCESS_DENIED && is_directory(attributes_of(to))) return EISDIR;
    return errno_for(error);
}

// Windows has no flush for a folder's entries: NTFS keeps them in its journal, and the move
// into place was itself written through. What is left to check is that the folder is there.
bool FileSystem::sync_directory(const std::filesystem::path& directory) {
    return is_directory(attributes_of(directory)) || failed(false);
}

// New folders take their parent's inherited access: in LocalAppData, the user's alone.
bool FileSystem::create_private_directories(const std::filesystem::path& directory) {
    if (DWORD attributes = attributes_of(directory); attributes != INVALID_FILE_ATTRIBUTES)
        return is_directory(attributes);
    if (directory.has_parent_path() && directory.parent_path() != directory &&
        !create_private_directories(directory.parent_path()))
        return false;
    if (::CreateDirectoryW(directory.c_str(), nullptr)) return true;
    // Another process may have made it in the meantime.
    return ::GetLastError() == ERROR_ALREADY_EXISTS && is_directory(attributes_of(directory));
}

bool FileSystem::read_all(const std::filesystem::path& file, std::string& bytes) {
    HANDLE file_handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_handle == INVALID_HANDLE_VALUE) return failed(false);
    LARGE_INTEGER size;
    bool read_whole = false;
    if (::GetFileSizeEx(file_handle, &size)) {
        try {
            // Room for the file and for the read that finds its end, so that the filled buffer
            // is not moved: a move would leave the old copy behind in freed memory.
            constexpr std::size_t step = 65536;
            bytes.clear();
            bytes.reserve(static_cast<std::size_t>(size.QuadPart) + step);
            bytes.resize(static_cast<std::size_t>(size.QuadPart));
            std::size_t done = 0;
            // The size is only a hint: a file that changes length while read is still read whole.
            for (;;) {
                if (done == bytes.size()) bytes.resize(bytes.size() + step);
                DWORD got = 0;
                const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, largest_step));
                if (!::ReadFile(file_handle, bytes.data() + done, want, &got, nullptr)) break;
                if (got == 0) {
                    bytes.resize(done);
                    read_whole = true;
                    break;
                }
                done += got;
            }
        } catch (const std::bad_alloc&) {
            // A file too large for memory is a read failure like any other.
        }
    }
    ::CloseHandle(file_handle);
    return read_whole;
}

bool FileSystem::remove(const std::filesystem::path& file) { return ::DeleteFileW(file.c_str()) || failed(false); }

FileHandle FileSystem::lock_directory(const std::filesystem::path& directory, std::chrono::milliseconds patience) {
    const DWORD attributes = attributes_of(directory);
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed(no_file);
    if (!is_directory(attributes)) return errno = ENOTDIR, no_file;
    const std::wstring name = lock_name(directory);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) return failed(no_file);

    // Polled, as on Linux, so that a holder that hangs costs this window a bounded wait.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    while (!held_folders().claim(name)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::CloseHandle(mutex);
            return errno = EWOULDBLOCK, no_file;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // WAIT_ABANDONED: the last holder died while it held the folder. Its temporary file is
    // rewritten from the start by the next save, as after a crash on Linux.
    const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        held_folders().settle(name, mutex);
        return as_file(mutex);
    }
    held_folders().settle(name, nullptr);
    ::CloseHandle(mutex);
    return errno = waited == WAIT_TIMEOUT ? EWOULDBLOCK : EIO, no_file;
}

void FileSystem::unlock_directory(FileHandle held) {
    HANDLE mutex = as_handle(held);
    held_folders().release(mutex);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

}  // namespace halvora::vault
