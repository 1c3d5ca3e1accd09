// The vault file's envelope and the seal behind it, with a real key in a private temporary
// folder. The first byte picks the case:
//  even: the rest is a file found on disk. It never opens (nothing here can forge the tag), and
//        the sentence is the one its header, length and version byte call for.
//  odd:  the rest is a plaintext. It seals to header + version + nonce + ciphertext + tag, opens
//        back to the same bytes, and any one flipped byte of the file makes it unopenable.
#include <cstdint>
#include <filesystem>
#include <stdlib.h>

#include "fuzz_support.h"
#include "vault/file_system.h"
#include "vault/key_file_seal.h"
#include "vault/vault_envelope.h"

using namespace halvora;
using namespace halvora::vault;

namespace {

std::string open_failure(SealCode code) {
    const std::string hint(keyring_hint(code));
    return "The current-user seal could not open the vault" + (hint.empty() ? "" : ": " + hint) + " (error " +
           std::to_string(static_cast<unsigned>(code)) + ").";
}
const std::string unknown_envelope = "Lioro found a vault with an unknown encryption envelope.";

struct Folders {
    std::filesystem::path root;
    AppHandle app;
    Folders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvora-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        app = AppHandle{[this] { return Result<std::filesystem::path>(root / "data"); },
                        [this] { return Result<std::filesystem::path>(root / "config"); }};
    }
    ~Folders() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Folders& folders() {
    static Folders made;
    return made;
}

const UserSeal& seal() {
    // The key file's seal: a fuzzer never asks the session's login keyring.
    static const UserSeal made(folders().app, system_file_system(), folders().root / "data" / "vault.bin",
                               no_keyring());
    return made;
}

std::string expected_refusal(std::string_view file) {
    if (!file.starts_with(envelope_header)) return unknown_envelope;
    std::string_view blob = file.substr(envelope_header.size());
    if (blob.size() < seal_overhead) return open_failure(SealCode::blob_too_short);
    // A keyring blob asks the keyring for its key, and none answers here.
    if (static_cast<unsigned char>(blob[0]) == keyring_seal_version)
        return blob.size() < keyring_seal_overhead ? open_failure(SealCode::blob_too_short)
                                                   : open_failure(SealCode::keyring_unavailable);
    if (static_cast<unsigned char>(blob[0]) != seal_version) return open_failure(SealCode::blob_unknown_version);
    return open_failure(SealCode::blob_rejected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string ignored;
    return seal_envelope(seal(), "make the key", ignored) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest = fuzz::as_text(data + 1, size - 1);
    std::string opened = "left over";

    if (data[0] % 2 == 0) {
        auto outcome = open_envelope(seal(), rest, opened);
        FUZZ_REQUIRE(!outcome);
        FUZZ_REQUIRE(outcome.message() == expected_refusal(rest));
        FUZZ_REQUIRE(opened.empty() || !rest.starts_with(envelope_header));
        return 0;
    }

    std::string file = "left over";
    FUZZ_REQUIRE(seal_envelope(seal(), rest, file));
    FUZZ_REQUIRE(file.size() == envelope_header.size() + seal_overhead + rest.size());
    FUZZ_REQUIRE(file.starts_with(envelope_header));
    FUZZ_REQUIRE(static_cast<unsigned char>(file[envelope_header.size()]) == seal_version);
    FUZZ_REQUIRE(open_envelope(seal(), file, opened));
    FUZZ_REQUIRE(opened == rest);

    const std::size_t at = data[0] * 131u % file.size();
    file[at] = static_cast<char>(file[at] ^ (data[0] | 1));
    auto damaged = open_envelope(seal(), file, opened);
    FUZZ_REQUIRE(!damaged);
    FUZZ_REQUIRE(damaged.message() == expected_refusal(file));
    return 0;
}
