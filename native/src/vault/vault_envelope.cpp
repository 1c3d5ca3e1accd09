/*
 * Frames a seal's blob behind a fixed header: sealing writes the header and lets the seal append
 * after it, and opening checks the header before giving the rest to the seal, as a copy or in
 * place.
 */
#include "vault/vault_envelope.h"

namespace halvora::vault {

Status seal_envelope(const UserSeal& seal, std::string_view plaintext, std::string& file_bytes,
                     const UserSeal::Stretch& ready) {
    // Cleared first, since protect appends from the buffer's current end.
    file_bytes.clear();
    file_bytes.append(envelope_header);
    return seal.protect(plaintext, file_bytes, ready);
}

namespace {

// All 14 bytes are compared, the 00 at the end included.
bool has_header(std::string_view file_bytes) {
    return file_bytes.size() >= envelope_header.size() && file_bytes.substr(0, envelope_header.size()) == envelope_header;
}

Failure unknown_envelope() { return fail("Lioro found a vault with an unknown encryption envelope."); }

}  // namespace

Status open_envelope(const UserSeal& seal, std::string_view file_bytes, std::string& plaintext) {
    if (!has_header(file_bytes)) return unknown_envelope();
    return seal.unprotect(file_bytes.substr(envelope_header.size()), plaintext);
}

Status open_envelope_in_place(const UserSeal& seal, std::string& file_bytes) {
    if (!has_header(file_bytes)) return unknown_envelope();
    // On success the plaintext replaces header and blob alike, from the buffer's front.
    return seal.unprotect_in_place(file_bytes, envelope_header.size());
}

}  // namespace halvora::vault
