#pragma once
// The files of a folder the user chose for one of the page's folder inputs: its own files and
// those of every folder below it, as a browser's folder chooser gives them, each file once and
// nothing from outside the chosen folder.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

// Entries looked at before the walk stops: enough for any photo library, and a bound on the
// time and memory a folder such as a whole home or a network mount can take.
inline constexpr std::size_t folder_walk_entry_limit = 300'000;

// Absolute paths of the regular files under `folder`, each folder's files in name order ahead
// of its subfolders, which follow in name order. A link is followed only when what it points
// to lies inside the chosen folder; a folder or file already reached (by another link, a hard
// link or a bind mount) is not listed again, so loops end. Entries that cannot be read are left
// out without a word, and so is everything past `entry_limit` entries. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> list_folder_files(const std::filesystem::path& folder,
                                           std::size_t entry_limit = folder_walk_entry_limit);

}  // namespace halvora
