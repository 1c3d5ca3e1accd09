#include "invoke/console.h"

namespace halvora::invoke {

// Linux hands arguments over as the bytes they were given, and streams are bytes already.
std::optional<std::vector<std::string>> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void use_binary_streams() {}

}  // namespace halvora::invoke
