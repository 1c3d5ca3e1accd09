#pragma once
// The privacy contract every stored or returned snapshot keeps: sources local-only, never
// eligible for a remote prompt and removable; documents local-only and bounded; lists bounded.
#include <cstddef>

#include <simdjson.h>

#include "lib/result.h"

namespace halvora::vault {

inline constexpr std::size_t max_sources = 32;
inline constexpr std::size_t max_documents = 5000;
inline constexpr std::size_t max_people = 1000;
inline constexpr std::size_t max_body_bytes = 4000;  // UTF-8 bytes of the decoded text

// The first broken rule as the user's sentence. Reads only; the snapshot is left as it is.
Status validate_snapshot(simdjson::dom::element snapshot);

}  // namespace halvora::vault
