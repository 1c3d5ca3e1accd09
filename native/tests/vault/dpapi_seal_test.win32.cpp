// The Windows seal is DPAPI's own: these cases open the vault file with CryptUnprotectData
// directly and damage its blob, as a user's disk or another account would.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <dpapi.h>

#include "vault/vault_envelope.h"
#include "vault/vault_store.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::load;
using testing::read_file;
using testing::save;
using testing::snapshot_of_size;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;
using testing::write_file;

// The blob opened by DPAPI itself, as the same user, with the flags the vault seals with.
std::string open_with_dpapi(std::string_view blob, DWORD* error = nullptr) {
    DATA_BLOB input{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
    DATA_BLOB output{};
    if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        if (error) *error = ::GetLastError();
        return "<refused>";
    }
    std::string plaintext(reinterpret_cast<const char*>(output.pbData), output.cbData);
    ::LocalFree(output.pbData);
    return plaintext;
}

TEST(DpapiSeal, TheVaultFileIsTheHeaderThenABlobThatDpapiOpensToTheStoredText) {
    TempFolders folders;
    const std::string snapshot = snapshot_of_size(12 * 1024 * 1024);
    ASSERT_EQ(save(folders, snapshot), "saved");
    const std::string file = read_file(folders.vault_file());
    ASSERT_GT(file.size(), 14u);
    EXPECT_EQ(file.substr(0, 14), std::string("LIORO-DPAPI-1\0", 14));
    EXPECT_EQ(open_with_dpapi(std::string_view(file).substr(14)), stored_form(snapshot));
    EXPECT_EQ(load(folders), stored_form(snapshot));
}

TEST(DpapiSeal, DamagedBlobsAreRefusedWithDpapisErrorNumberAndTheFileStays) {
    TempFolders folders;
    ASSERT_EQ(save(folders, valid_snapshot()), "saved");
    const std::string good = read_file(folders.vault_file());
    std::string flipped = good;
    flipped.back() = static_cast<char>(flipped.back() ^ 1);  // inside what DPAPI authenticates

    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a bit flipped in the blob", flipped},
        {"the header alone: an empty blob", good.substr(0, 14)},
        {"a blob cut short", good.substr(0, good.size() - 7)},
    };
    for (const auto& c : cases) {
        write_file(folders.vault_file(), c.file);
        DWORD error = 0;
        ASSERT_EQ(open_with_dpapi(std::string_view(c.file).substr(14), &error), "<refused>") << c.name;
        EXPECT_EQ(load(folders), "error: Windows DPAPI could not open the vault (error " + std::to_string(error) + ").")
            << c.name;
        EXPECT_EQ(read_file(folders.vault_file()), c.file) << c.name;
    }
}

// Nothing of the vault's is given to DPAPI but the text: a blob sealed with entropy, as another
// program would seal, does not open as a vault.
TEST(DpapiSeal, ABlobSealedWithOtherEntropyDoesNotOpen) {
    TempFolders folders;
    std::string text = stored_form(valid_snapshot());
    DATA_BLOB input{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(text.data())};
    char salt[] = "another program";
    DATA_BLOB entropy{sizeof salt, reinterpret_cast<BYTE*>(salt)};
    DATA_BLOB sealed{};
    ASSERT_TRUE(::CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed));
    write_file(folders.vault_file(), std::string("LIORO-DPAPI-1\0", 14) +
                                         std::string(reinterpret_cast<const char*>(sealed.pbData), sealed.cbData));
    ::LocalFree(sealed.pbData);
    EXPECT_EQ(load(folders).rfind("error: Windows DPAPI could not open the vault (error ", 0), 0u) << load(folders);
}

}  // namespace
}  // namespace halvora::vault
