#pragma once
// The command line as the same bytes on every platform: arguments in UTF-8, and standard
// streams that pass bytes through unchanged (no line-end or end-of-file translation).
#include <optional>
#include <string>
#include <vector>

namespace halvora::invoke {

// The arguments after the program's name; none when they cannot be given as UTF-8.
std::optional<std::vector<std::string>> utf8_arguments(int argc, char** argv);
void use_binary_streams();

}  // namespace halvora::invoke
