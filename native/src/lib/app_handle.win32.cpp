#include "app_handle.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "app_info.h"

namespace halvora {
namespace {

// The user's LocalAppData known folder plus the identifier, UTF-16 as Windows gives it. Asked
// without KF_FLAG_CREATE, so resolving creates nothing.
Result<std::filesystem::path> local_data_dir() {
    PWSTR folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    const bool resolved = SUCCEEDED(result) && folder && folder[0] != L'\0';
    std::filesystem::path path = resolved ? std::filesystem::path(folder) : std::filesystem::path();
    // The caller frees the buffer whether or not the call succeeded.
    ::CoTaskMemFree(folder);
    if (!resolved) return fail("no local application data folder");
    return path / app_info::identifier;
}

}  // namespace

AppHandle user_app_handle(UnlockPrompt unlock_prompt) {
    return AppHandle{
        [] { return local_data_dir(); },
        // DPAPI keeps the user's key itself: the Windows build has no key folder to resolve.
        []() -> Result<std::filesystem::path> { return fail("no key folder on Windows"); },
        unlock_prompt,
    };
}

}  // namespace halvora
