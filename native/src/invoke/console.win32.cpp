#include "invoke/console.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>

#include <windows.h>
#include <shellapi.h>

namespace halvora::invoke {
namespace {

struct LocalDeleter {
    void operator()(LPWSTR* arguments) const { ::LocalFree(arguments); }
};

// Strict: an unpaired surrogate is refused rather than turned into another character.
std::optional<std::string> to_utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), size, nullptr, nullptr) != size)
        return std::nullopt;
    out.pop_back();  // the terminating NUL
    return out;
}

}  // namespace

// argv holds the arguments in the ANSI code page, which cannot hold every character; the
// UTF-16 command line can.
std::optional<std::vector<std::string>> utf8_arguments(int, char**) {
    int count = 0;
    std::unique_ptr<LPWSTR, LocalDeleter> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) return std::nullopt;
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        auto argument = to_utf8(wide.get()[i]);
        if (!argument) return std::nullopt;
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

// Text mode would turn "\n" into "\r\n" on the way out and stop reading at a Ctrl-Z.
void use_binary_streams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace halvora::invoke
