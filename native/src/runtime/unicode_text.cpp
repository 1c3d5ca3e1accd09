#include "runtime/unicode_text.h"

#include <optional>
#include <simdjson.h>

namespace halvora::runtime {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// One strictly decoded code point at the start of `text`, or none when the bytes there are not
// well-formed UTF-8.
std::optional<Decoded> decode_first(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Decoded{value, length};
}

// The last code point of `text`: step back over at most three continuation bytes and accept
// the sequence only when it decodes to exactly the bytes that remain.
std::optional<Decoded> decode_last(std::string_view text) {
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        auto decoded = decode_first(text.substr(text.size() - back));
        if (decoded && decoded->length == back) return decoded;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_white_space(std::string_view text) {
    while (auto first = decode_first(text)) {
        if (!is_white_space(first->code_point)) break;
        text.remove_prefix(first->length);
    }
    while (auto last = decode_last(text)) {
        if (!is_white_space(last->code_point)) break;
        text.remove_suffix(last->length);
    }
    return text;
}

}  // namespace halvora::runtime
