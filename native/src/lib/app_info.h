#pragma once
// What is compiled in about the product. The identifier names the per-user data folders and
// must never change, or users would lose their vault.
#include <string_view>

namespace halvora::app_info {

inline constexpr std::string_view product_name = "Halvora Local";
inline constexpr std::string_view version = "0.2.6";
inline constexpr std::string_view identifier = "app.halvora.local";
inline constexpr std::string_view description = "Private on-device Lioro companion for Windows";

}  // namespace halvora::app_info
