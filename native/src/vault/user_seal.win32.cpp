#include "vault/user_seal.h"

#include <cstdint>
#include <string>

#include <windows.h>
#include <dpapi.h>

#include "lib/platform_texts.h"

namespace halvora::vault {
namespace {

// The Windows last-error value as an unsigned 32-bit decimal: "(error 13)", never negative
// and never hexadecimal.
Failure with_code(std::string_view sentence, DWORD code) {
    return fail(std::string(sentence) + " (error " + std::to_string(static_cast<std::uint32_t>(code)) + ").");
}

// DPAPI's output: wiped, since the opened one is the plaintext, and given back with LocalFree
// in every case, an empty output included.
struct SystemBlob {
    DATA_BLOB blob{};
    SystemBlob() = default;
    SystemBlob(const SystemBlob&) = delete;
    SystemBlob& operator=(const SystemBlob&) = delete;
    ~SystemBlob() {
        if (blob.pbData) ::SecureZeroMemory(blob.pbData, blob.cbData);
        ::LocalFree(blob.pbData);
    }
};

// DPAPI takes a 32-bit byte count; anything longer is refused before the call.
bool fits_a_blob(std::size_t size) { return size <= MAXDWORD; }

DATA_BLOB input_blob(const char* bytes, std::size_t size) {
    return DATA_BLOB{static_cast<DWORD>(size), reinterpret_cast<BYTE*>(const_cast<char*>(bytes))};
}

}  // namespace

UserSeal::UserSeal(const AppHandle& app, FileSystem& fs, std::filesystem::path vault_file, LoginKeyring& keyring)
    : app_(app), fs_(fs), vault_file_(std::move(vault_file)), keyring_(keyring) {}

UserSeal::Protection UserSeal::protection() const { return Protection::windows_dpapi; }

// DPAPI keeps the key: there is no key to keep, no key file to move and none to forget, and
// nothing is ever left in a keyring.
Status UserSeal::before_replace() const { return done(); }
bool UserSeal::after_replace() const { return true; }
Status UserSeal::note_forgotten_keys() const { return done(); }
Result<bool> UserSeal::forget_key() const { return false; }
bool UserSeal::remove_loose_keys() const { return false; }
bool UserSeal::loose_keys_noted() const { return false; }

// DPAPI's key stays with the Windows account, which carries it (a roaming profile, say).
static constexpr std::string_view no_key_to_carry =
    "On Windows the vault's key stays with your Windows account: there is none to carry.";
Status UserSeal::take_key(VaultKey&) const { return fail(std::string(no_key_to_carry)); }
Status UserSeal::put_key(const VaultKey&) const { return fail(std::string(no_key_to_carry)); }

// Bound to the current user (no CRYPTPROTECT_LOCAL_MACHINE), with no description, no entropy
// and no prompt: the program holds no secret of its own.
Status UserSeal::protect(std::string_view plaintext, std::string& out, const Stretch& ready) const {
    if (!fits_a_blob(plaintext.size()))
        return with_code(platform_texts::configured.seal_protect_failed, ERROR_ARITHMETIC_OVERFLOW);
    DATA_BLOB input = input_blob(plaintext.data(), plaintext.size());
    SystemBlob sealed;
    if (!::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed.blob))
        return with_code(platform_texts::configured.seal_protect_failed, ::GetLastError());
    // DPAPI seals in one piece, so the file's bytes are handed on in one stretch.
    out.append(reinterpret_cast<const char*>(sealed.blob.pbData), sealed.blob.cbData);
    if (ready && !ready(out)) return fail("The sealed vault could not be handed on.");
    return done();
}

Status UserSeal::unprotect(std::string_view blob, std::string& out) const {
    out.assign(blob);
    return unprotect_in_place(out, 0);
}

Status UserSeal::unprotect_in_place(std::string& bytes, std::size_t blob_start) const {
    auto refuse = [&bytes](DWORD code) {
        ::SecureZeroMemory(bytes.data(), bytes.size());
        bytes.clear();
        return with_code(platform_texts::configured.seal_open_failed, code);
    };
    if (bytes.size() < blob_start) return refuse(ERROR_INVALID_DATA);
    const std::size_t size = bytes.size() - blob_start;
    if (!fits_a_blob(size)) return refuse(ERROR_ARITHMETIC_OVERFLOW);
    DATA_BLOB input = input_blob(bytes.data() + blob_start, size);
    SystemBlob opened;
    if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &opened.blob)) {
        const DWORD code = ::GetLastError();
        return refuse(code);
    }
    // The plaintext is shorter than its seal, so it takes the sealed bytes' place in the same
    // buffer, with the room the reader left after them for the parser.
    bytes.assign(reinterpret_cast<const char*>(opened.blob.pbData), opened.blob.cbData);
    return done();
}

}  // namespace halvora::vault
