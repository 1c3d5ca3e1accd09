#include "vault/loose_keys.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace halvora::vault {
namespace {

std::filesystem::path list_file(const std::filesystem::path& folder) { return folder / loose_keys_file_name; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<KeyId> id_of(std::string_view line) {
    KeyId id;
    if (line.size() != id.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = hex_digit(line[2 * i]), low = hex_digit(line[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return id;
}

}  // namespace

std::vector<KeyId> read_loose_keys(FileSystem& fs, const std::filesystem::path& folder) {
    std::vector<KeyId> ids;
    std::string text;
    if (!fs.read_all(list_file(folder), text)) return ids;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        if (auto id = id_of(std::string_view(text).substr(start, end - start))) ids.push_back(*id);
        start = end + 1;
    }
    return ids;
}

bool note_loose_keys(FileSystem& fs, const std::filesystem::path& folder, const std::vector<KeyId>& ids) {
    std::vector<KeyId> all = read_loose_keys(fs, folder);
    for (const KeyId& id : ids)
        if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
    return keep_loose_keys(fs, folder, all);
}

bool keep_loose_keys(FileSystem& fs, const std::filesystem::path& folder, const std::vector<KeyId>& ids) {
    if (ids.empty()) return (fs.remove(list_file(folder)) || errno == ENOENT) && fs.sync_directory(folder);
    std::string text;
    for (const KeyId& id : ids) text += key_id_text(id) + '\n';
    std::filesystem::path temporary = list_file(folder);
    temporary += ".tmp";
    return durable_replace(fs, temporary, list_file(folder), text) == ReplaceOutcome::done;
}

}  // namespace halvora::vault
