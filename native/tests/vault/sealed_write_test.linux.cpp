// Sealing in stretches while the file is written: the same bytes as the one-shot seal, and a
// write that fails or a seal that stops leaves what a failed one-shot write left.
#include <gtest/gtest.h>

#include <sodium.h>

#include <string>
#include <vector>

#include "vault/file_system.h"
#include "vault/key_file_seal.h"
#include "vault/vault_envelope.h"
#include "vault/xchacha20poly1305_steps.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::TempFolders;
using Steps = XChaCha20Poly1305Steps;

// Cuts messages into stretches and checks that sealing them in turn and then writing the tag gives
// the same bytes as libsodium's one-shot XChaCha20-Poly1305 encryption.
TEST(XChaCha20Poly1305Steps, GivesTheOneShotSealsBytesHoweverTheMessageIsCut) {
    // sodium_init must succeed before randombytes_buf and the AEAD calls.
    ASSERT_GE(sodium_init(), 0);
    unsigned char key[Steps::key_bytes], nonce[Steps::nonce_bytes];
    randombytes_buf(key, sizeof key);
    randombytes_buf(nonce, sizeof nonce);
    // One byte of additional data, passed to both so the tag covers it in the same way.
    const unsigned char additional[] = {1};
    struct Case {
        std::size_t size;
        std::size_t stretch;  // a multiple of the block, the last stretch shorter
    };
    // Sizes 0, 1, 63, 64 and 65 end before, on and after a 64-byte block edge; the last case is 16
    // whole stretches of 65536 and a final 17 bytes.
    for (Case c : std::vector<Case>{{0, 64}, {1, 64}, {63, 64}, {64, 64}, {65, 64}, {1000, 128}, {(1 << 20) + 17, 1 << 16}}) {
        std::vector<unsigned char> message(c.size + 1);  // never empty: libsodium wants a pointer
        randombytes_buf(message.data(), message.size());
        std::vector<unsigned char> expected(c.size + Steps::tag_bytes);
        crypto_aead_xchacha20poly1305_ietf_encrypt(expected.data(), nullptr, message.data(), c.size, additional,
                                                   sizeof additional, nullptr, nonce, key);
        std::vector<unsigned char> sealed(c.size + Steps::tag_bytes);
        Steps steps(nonce, key, additional, sizeof additional);
        // Each call seals the next stretch at the same offset in the output; for 65 bytes in
        // stretches of 64 the calls cover 64 and then 1 byte.
        for (std::size_t offset = 0; offset < c.size; offset += c.stretch)
            steps.seal(sealed.data() + offset, message.data() + offset, std::min(c.stretch, c.size - offset));
        // The tag goes right after the ciphertext, as in the one-shot layout.
        steps.write_tag(sealed.data() + c.size);
        EXPECT_EQ(sealed, expected) << c.size << " bytes in stretches of " << c.stretch;
    }
}

// With a writer, seal_envelope hands the envelope on in stretches instead of filling bytes, and
// stops at the first stretch the writer refuses.
TEST(SealedWrite, HandsTheFileOnInStretchesThatOpenWholeAndStopsWhenTheWriterRefuses) {
    TempFolders folders;
    UserSeal seal(folders.app, system_file_system(), folders.vault_file(), no_keyring());
    const std::string plaintext((5 << 20) / 2, 'x');  // two whole stretches and a part
    std::string bytes, handed;
    int stretches = 0;
    ASSERT_TRUE(seal_envelope(seal, plaintext, bytes, [&](std::string_view stretch) {
        handed.append(stretch);
        ++stretches;
        return true;
    }));
    EXPECT_EQ(stretches, 3);
    // bytes ends up far smaller than what was handed on, so the envelope was passed to the writer
    // rather than built in bytes.
    EXPECT_LT(bytes.size(), handed.size() / 2) << "the sealed file is never held whole";
    std::string opened;
    // The handed stretches, joined, open as an ordinary envelope.
    ASSERT_TRUE(open_envelope(seal, handed, opened));
    EXPECT_EQ(opened, plaintext);

    stretches = 0;
    // The writer refuses its first stretch (++stretches < 1 is false at 1), so sealing fails and
    // no second stretch is asked for.
    EXPECT_FALSE(seal_envelope(seal, plaintext, bytes, [&](std::string_view) { return ++stretches < 1; }));
    EXPECT_EQ(stretches, 1);
}

TEST(SealedWrite, ASourceThatStopsBeforeItsFirstBytesLeavesNoFileAndOneThatFinishesReplaces) {
    TempFolders folders;
    std::filesystem::create_directories(folders.data_dir());
    auto& fs = system_file_system();
    testing::write_file(folders.vault_file(), "old");

    // A source that returns false before writing leaves no temporary file and the old vault in
    // place.
    EXPECT_EQ(durable_replace(fs, folders.temporary_file(), folders.vault_file(), [](const ByteWriter&) { return false; }),
              ReplaceOutcome::not_filled);
    EXPECT_FALSE(std::filesystem::exists(folders.temporary_file()));
    EXPECT_EQ(testing::read_file(folders.vault_file()), "old");

    // Writing some bytes and then returning false is still not_filled, and the old contents
    // survive.
    EXPECT_EQ(durable_replace(fs, folders.temporary_file(), folders.vault_file(),
                              [](const ByteWriter& write) { return write("ne") && write("w") && false; }),
              ReplaceOutcome::not_filled);
    EXPECT_EQ(testing::read_file(folders.vault_file()), "old");

    // Both writes succeed and the source returns true, so "ne" and "w" replace the old text with
    // "new".
    EXPECT_EQ(durable_replace(fs, folders.temporary_file(), folders.vault_file(),
                              [](const ByteWriter& write) { return write("ne") && write("w"); }),
              ReplaceOutcome::done);
    EXPECT_EQ(testing::read_file(folders.vault_file()), "new");

    // A source that writes nothing yet returns true is done: the vault becomes empty, so an empty
    // result does not count as failure.
    EXPECT_EQ(durable_replace(fs, folders.temporary_file(), folders.vault_file(), [](const ByteWriter&) { return true; }),
              ReplaceOutcome::done);
    EXPECT_EQ(testing::read_file(folders.vault_file()), "");
}

// A vault opened where it was read: whole across many stretches, and refused (with the seal's
// code) when any part of the blob is damaged.
TEST(SealedWrite, AVaultIsOpenedWhereItWasReadAndRefusedWhenDamaged) {
    TempFolders folders;
    // A valid snapshot with a 200,000-byte note, in its stored form, so that loading opens it
    // across several stretches.
    const std::string stored =
        testing::stored_form(testing::valid_snapshot(R"("note":")" + std::string(200'000, 'n') + "\""));
    std::string file;
    ASSERT_TRUE(seal_envelope(UserSeal(folders.app, system_file_system(), folders.vault_file(), no_keyring()), stored, file));
    // The blob starts right after the header; its first byte is the seal's version byte.
    const std::size_t blob = envelope_header.size();
    // Writes the given bytes as the vault file and loads it through load_vault, giving the text or
    // the refusal sentence.
    auto load_from = [&](std::string bytes) {
        testing::write_file(folders.vault_file(), bytes);
        auto loaded = load_vault(folders.app, system_file_system(), no_keyring());
        return loaded ? *loaded : loaded.message();
    };
    auto with_byte_flipped = [&](std::size_t at) {
        std::string bytes = file;
        bytes[at] = static_cast<char>(bytes[at] ^ 1);
        return bytes;
    };
    // Spells the refusal sentence from a plain number, as open_message in the seal tests does from
    // a SealCode.
    auto refused = [](int code) {
        return "The current-user seal could not open the vault (error " + std::to_string(code) + ").";
    };
    EXPECT_EQ(load_from(file), stored);
    // A flipped version byte gives code 14; any changed bit in nonce, ciphertext or tag gives 15;
    // a blob shorter than the overhead gives 13.
    EXPECT_EQ(load_from(with_byte_flipped(blob)), refused(14)) << "version";
    EXPECT_EQ(load_from(with_byte_flipped(blob + 5)), refused(15)) << "nonce";
    EXPECT_EQ(load_from(with_byte_flipped(blob + seal_overhead + 150'000)), refused(15)) << "a later stretch";
    EXPECT_EQ(load_from(with_byte_flipped(file.size() - 1)), refused(15)) << "tag";
    EXPECT_EQ(load_from(file.substr(0, blob + seal_overhead - 1)), refused(13)) << "shorter than the overhead";
    // Dropping the last 64 bytes keeps the blob longer than the overhead, so it fails
    // authentication rather than the length check.
    EXPECT_EQ(load_from(file.substr(0, file.size() - 64)), refused(15)) << "cut short";
}

}  // namespace
}  // namespace halvora::vault
