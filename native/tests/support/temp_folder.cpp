#include "support/temp_folder.h"

#include <random>
#include <string>

namespace halvora::testing {

std::filesystem::path make_temp_folder(std::string_view prefix) {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory is false for a name already taken: draw another.
    for (;;) {
        auto folder = base / (std::string(prefix) + "-" + std::to_string(random()) + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

}  // namespace halvora::testing
