#pragma once
// A new, empty folder of the test's own under the system's temporary folder, on every platform.
#include <filesystem>
#include <string_view>

namespace halvora::testing {

std::filesystem::path make_temp_folder(std::string_view prefix);

}  // namespace halvora::testing
