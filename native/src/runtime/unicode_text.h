#pragma once
// Byte-level Unicode helpers for text that crosses the process boundary (environment values,
// chat text, model replies). Lengths stay in UTF-8 bytes throughout.
#include <string_view>

namespace halvora::runtime {

// True when the bytes read as UTF-8 text (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// True for the 25 code points with the White_Space property.
bool is_white_space(char32_t code_point);

// The text without White_Space characters at either end. Bytes that do not decode as UTF-8
// are kept: trimming stops at them rather than guessing.
std::string_view trim_white_space(std::string_view text);

}  // namespace halvora::runtime
