#pragma once
// The one origin the page lives in. Everything the shell serves, lets the page navigate to or
// accepts calls from is checked against it.
#include <string_view>

namespace halvora::shell {

inline constexpr std::string_view page_scheme = "halvora";
inline constexpr std::string_view page_host = "localhost";
inline constexpr std::string_view page_url = "halvora://localhost/index.html";
// The same origin as a user-script allow-list, so injected scripts reach our page and no other.
inline constexpr const char* page_url_pattern = "halvora://localhost/*";

// True only for halvora://localhost/... with no user, password or port, so that look-alikes
// such as halvora://localhost.evil/ or halvora://user@localhost/ are refused.
bool is_page_origin(std::string_view uri);

}  // namespace halvora::shell
