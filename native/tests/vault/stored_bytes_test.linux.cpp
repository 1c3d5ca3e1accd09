// The bytes the vault stores are a format: the compact text with members by name, and the
// envelope around it. These pin both to what earlier builds wrote, so that a faster writer or
// seal can never drift from them.
#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include "vault/key_file_seal.h"
#include "vault/user_seal.h"
#include "vault/vault_envelope.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::read_file;
using testing::save_text;
using testing::TempFolders;
using testing::write_file;

// Long bodies with every kind of escape at shifting offsets, numbers of every kind, members out
// of order at every depth, a repeated member name, and empty containers.
inline std::string pinned_snapshot() {
    std::string text = R"({"updatedAt":"2026-01-02T03:04:05.006Z","schemaVersion":1,"people":[{"z":0,"a":-7,"m":0.82,"e":1e22,"n":-0.0,"big":18446744073709551615,"dup":1,"dup":2}],)"
                       R"("sources":[{"privacy":{"remotePromptEligible":false,"localOnly":true,"canDisconnectAndForget":true},"id":"s","k":{},"l":[]}],"documents":[)";
    const char* pieces[] = {"caf\xc3\xa9 ", "\\\"q\\\"", "\\\\", "\\n", "\\t", "\\u0001", "\\u001f", "\\/", "\\u00e9", "\\ud83d\\ude00", "\xe2\x80\xa8", "\\b\\f\\r", "plain words "};
    for (int d = 0; d < 40; ++d) {
        std::string body;
        for (int i = 0; body.size() < 1200; ++i) {
            body.append(std::string(static_cast<std::size_t>((i * 7 + d) % 19), 'a' + static_cast<char>(i % 26)));
            body += pieces[(i + d) % 13];
        }
        if (d) text += ',';
        text += R"({"tags":["local","x"],"localOnly":true,"id":"d)" + std::to_string(d) + R"(","body":")" + body + R"("})";
    }
    return text + "]}";
}

inline std::string small_snapshot() {
    return R"({"schemaVersion":1,"updatedAt":"2026-01-02T03:04:05.006Z","sources":[],"people":[],)"
           R"("documents":[{"id":"d","localOnly":true,"body":"caf\u00e9 \"x\"\n\u0001 \ud83d\ude00","n":[1,-2,0.5,1e22,1E2]}]})";
}

const std::string small_stored =
    "{\"documents\":[{\"body\":\"caf\xc3\xa9 \\\"x\\\"\\n\\u0001 \xf0\x9f\x98\x80\",\"id\":\"d\",\"localOnly\":true,"
    "\"n\":[1,-2,0.5,1e+22,100.0]}],\"people\":[],\"schemaVersion\":1,\"sources\":[],"
    "\"updatedAt\":\"2026-01-02T03:04:05.006Z\"}";

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[2 * sizeof digest + 1];
    return sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
}

// The stored plaintext of the vault file, opened by libsodium's own one-shot AEAD with the key on
// disk, apart from any code of ours.
std::string open_with_reference(const TempFolders& folders) {
    const std::string file = read_file(folders.vault_file());
    const std::string key = read_file(folders.key_file());
    constexpr std::size_t nonce_bytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    EXPECT_EQ(file.substr(0, envelope_header.size()), envelope_header);
    EXPECT_EQ(file[envelope_header.size()], '\x01') << "the seal's version byte";
    if (key.size() != key_bytes || file.size() < envelope_header.size() + seal_overhead) return "<short>";
    const auto* blob = reinterpret_cast<const unsigned char*>(file.data() + envelope_header.size());
    const std::size_t blob_size = file.size() - envelope_header.size();
    std::string plaintext(blob_size - seal_overhead, '\0');
    unsigned long long opened = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plaintext.data()), &opened, nullptr,
                                                   blob + 1 + nonce_bytes, blob_size - 1 - nonce_bytes, blob, 1,
                                                   blob + 1, reinterpret_cast<const unsigned char*>(key.data())) != 0)
        return "<rejected>";
    return plaintext;
}

TEST(StoredBytes, TheSavedTextIsTheCompactFormEarlierBuildsWroteUnderTheSameEnvelope) {
    ASSERT_GE(sodium_init(), 0);
    TempFolders folders;
    ASSERT_TRUE(save_text(folders.app, system_file_system(), pinned_snapshot()));
    const std::string stored = open_with_reference(folders);
    EXPECT_EQ(stored.size(), 47682u);
    EXPECT_EQ(sha256_hex(stored), "7575114435b09bd55aad2cba05e6e86c0c6ea466cab7edd2412ca1af75ff9f93");
    EXPECT_EQ(read_file(folders.vault_file()).size(), envelope_header.size() + seal_overhead + stored.size());
    auto loaded = load_vault(folders.app, system_file_system(), no_keyring());
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_EQ(*loaded, stored);

    TempFolders small;
    ASSERT_TRUE(save_text(small.app, system_file_system(), small_snapshot()));
    EXPECT_EQ(open_with_reference(small), small_stored);
}

// A vault file an earlier build sealed under a known key still opens to its exact text.
TEST(StoredBytes, AFileSealedByAnEarlierBuildOpensToItsText) {
    ASSERT_GE(sodium_init(), 0);
    TempFolders folders;
    std::string key(key_bytes, '\0');
    for (std::size_t i = 0; i < key_bytes; ++i) key[i] = static_cast<char>(i * 7 + 3);
    write_file(folders.key_file(), key);
    ASSERT_EQ(::chmod(folders.key_file().c_str(), 0600), 0);
    const std::string hex =
    "4c494f524f2d44504150492d310001bba4d6ba728950f4244716a8d0db0c172db66058aba53ee2f5cc6f0629a795a429"
    "b4bf98c5cf201471bd04b51581656f6a281842ffd6bd16875a8ba3880d2bb77e0cc5495a6a82450a6e7f4fc42ef23460"
    "4231fe05ccd5c851ceea9b314b1be5085d830d2aff225efbfd7540da7a365a35d9d95e4315f8f56958817a4b0da73b2f"
    "7015fe6008dc522f88a900dd1f41d6992a0624bad037fdbff43b9ed0661f93e416f248a63d6c5a5d0ee2eed646572636"
    "b31f003b7053ebac642ab75847f1f9b658e1b44daf4109e3a6152da69204e5a8e719d8ec6b4dbfbbee16b6b0d52044ce"
    "ae";
    std::string file(hex.size() / 2, '\0');
    ASSERT_EQ(sodium_hex2bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), hex.data(), hex.size(), nullptr,
                             nullptr, nullptr),
              0);
    write_file(folders.vault_file(), file);
    auto loaded = load_vault(folders.app, system_file_system(), no_keyring());
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_EQ(*loaded, small_stored);
}

}  // namespace
}  // namespace halvora::vault
