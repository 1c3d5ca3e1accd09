#pragma once
// The vault file: a fixed 14-byte header that names its kind and version, then the sealed
// blob to the end of the file. No length, checksum or trailer.
#include <string>
#include <string_view>

#include "lib/result.h"
#include "vault/user_seal.h"

namespace halvora::vault {

inline constexpr std::string_view envelope_header{"LIORO-DPAPI-1\0", 14};

// Replaces `file_bytes` with header and sealed blob, built in one buffer sized once. With
// `ready`, the file's bytes are handed to it as they are sealed and `file_bytes` is only
// their room (see UserSeal::protect).
Status seal_envelope(const UserSeal& seal, std::string_view plaintext, std::string& file_bytes,
                     const UserSeal::Stretch& ready = {});
// Replaces `plaintext` with the opened content. A wrong header never reaches the seal.
Status open_envelope(const UserSeal& seal, std::string_view file_bytes, std::string& plaintext);
// As open_envelope, opening the file's bytes where they lie: they then hold only the content.
Status open_envelope_in_place(const UserSeal& seal, std::string& file_bytes);

}  // namespace halvora::vault
