#pragma once
// Private data and config folders under a fresh temporary directory, and an AppHandle that
// points at them, so no test ever touches the real user folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/app_handle.h"
#include "lib/json.h"
#include "support/temp_folder.h"
#include "vault/vault_envelope.h"
#include "vault/vault_store.h"

namespace halvora::vault::testing {

class TempFolders {
public:
    TempFolders() {
        root_ = halvora::testing::make_temp_folder("halvora-vault");
        app = AppHandle{[this] { return Result<std::filesystem::path>(data_dir()); },
                        [this] { return Result<std::filesystem::path>(config_dir()); }};
    }
    ~TempFolders() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    std::filesystem::path root() const { return root_; }
    std::filesystem::path data_dir() const { return root_ / "data" / "app.halvora.local"; }
    std::filesystem::path config_dir() const { return root_ / "config" / "app.halvora.local"; }
    std::filesystem::path vault_file() const { return data_dir() / vault_file_name; }
    std::filesystem::path temporary_file() const { return data_dir() / temporary_vault_file_name; }
    std::filesystem::path key_file() const { return config_dir() / "vault.key"; }

    AppHandle app;

private:
    std::filesystem::path root_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A snapshot that keeps the contract, with one source and one document.
inline std::string valid_snapshot(std::string_view extra_member = "") {
    std::string text = R"({"schemaVersion":1,"updatedAt":"2026-01-02T03:04:05.006Z",)"
                       R"("sources":[{"id":"local-chatgpt","kind":"chatgpt","privacy":{"localOnly":true,)"
                       R"("rawContentRetained":true,"remotePromptEligible":false,"canDisconnectAndForget":true}}],)"
                       R"("documents":[{"id":"d1","sourceId":"local-chatgpt","localOnly":true,"body":"hello"}],)"
                       R"("people":[])";
    if (!extra_member.empty()) {
        text += ',';
        text += extra_member;
    }
    return text + "}";
}

// The form the vault stores `text` in: compact, members by name.
inline std::string stored_form(std::string_view text) {
    simdjson::dom::parser parser;
    auto parsed = json::parse(parser, text);
    EXPECT_TRUE(parsed) << text.substr(0, 80);
    std::string out;
    if (parsed) json::write_compact(out, *parsed, json::MemberOrder::by_name);
    return out;
}

// Parses `text` as the dispatcher would and saves it through `fs`.
inline Status save_text(const AppHandle& app, FileSystem& fs, std::string_view text) {
    simdjson::dom::parser parser;
    auto parsed = json::parse(parser, text);
    if (!parsed) return parsed.failure();
    return save_vault(app, fs, *parsed, no_keyring());
}

inline FileSystem& real = system_file_system();

inline std::string load(const TempFolders& folders) {
    auto loaded = load_vault(folders.app, real, no_keyring());
    return loaded ? *loaded : "error: " + loaded.message();
}

inline std::string save(const TempFolders& folders, std::string_view text, FileSystem& fs = real) {
    auto saved = save_text(folders.app, fs, text);
    return saved ? "saved" : saved.message();
}

inline std::string forget(const TempFolders& folders, FileSystem& fs = real) {
    auto forgotten = forget_vault(folders.app, fs, no_keyring());
    return forgotten ? "forgotten" : forgotten.message();
}

// Seals any plaintext into the vault file, as a stored vault that the page never sent.
inline void store_plaintext(const TempFolders& folders, std::string_view plaintext) {
    std::string bytes;
    ASSERT_TRUE(seal_envelope(UserSeal(folders.app, real, folders.vault_file(), no_keyring()), plaintext, bytes));
    write_file(folders.vault_file(), bytes);
}

// The compact text of a valid snapshot padded, in a member the contract never reads, to `size`.
inline std::string snapshot_of_size(std::size_t size) {
    const std::string bare = valid_snapshot(R"("zpad":"")");
    return valid_snapshot(R"("zpad":")" + std::string(size - bare.size(), 'p') + "\"");
}

}  // namespace halvora::vault::testing
