#include "vault/vault_envelope.h"

namespace halvora::vault {

Status seal_envelope(const UserSeal& seal, std::string_view plaintext, std::string& file_bytes,
                     const UserSeal::Stretch& ready) {
    file_bytes.clear();
    if (!ready) file_bytes.reserve(envelope_header.size() + seal_overhead + plaintext.size());
    file_bytes.append(envelope_header);
    return seal.protect(plaintext, file_bytes, ready);
}

Status open_envelope(const UserSeal& seal, std::string_view file_bytes, std::string& plaintext) {
    // All 14 bytes are compared, the 00 at the end included.
    if (file_bytes.size() < envelope_header.size() || file_bytes.substr(0, envelope_header.size()) != envelope_header)
        return fail("Lioro found a vault with an unknown encryption envelope.");
    return seal.unprotect(file_bytes.substr(envelope_header.size()), plaintext);
}

}  // namespace halvora::vault
