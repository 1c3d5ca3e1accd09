#pragma once
// The two command-line options that carry the vault's key to another computer in a file
// (vault/key_transfer.h), the same in halvora-local, which the package installs, and in
// halvora-invoke. Neither shows the login keyring's unlock prompt: they may run where nobody
// sees the session's display (an SSH login), so a locked keyring gets its sentence at once.
#include <string>
#include <string_view>

#include "lib/result.h"

namespace halvora {

inline constexpr std::string_view export_key_option = "--export-vault-key";
inline constexpr std::string_view import_key_option = "--import-vault-key";

bool is_key_option(std::string_view argument);

// Runs one of the two options for the running user with `file` (UTF-8, as typed): the sentence
// that says it is done, or why not.
Result<std::string> run_key_option(std::string_view option, std::string_view file);

}  // namespace halvora
