// The string writer on any bytes. It scans eight bytes at a time; a plain byte-by-byte
// escaper says what it must write, and valid UTF-8 must read back unchanged.
#include <cstdint>

#include "fuzz_support.h"

using namespace halvora;

namespace {

std::string escaped_byte_by_byte(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

simdjson::dom::parser reader;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    std::string written = "prefix:";  // appends, never replaces
    json::write_string(written, text);
    FUZZ_REQUIRE(written == "prefix:" + escaped_byte_by_byte(text));

    if (simdjson::validate_utf8(text.data(), text.size())) {
        auto parsed = json::parse(reader, std::string_view(written).substr(7));
        FUZZ_REQUIRE(parsed);
        std::string_view back;
        FUZZ_REQUIRE(parsed->get(back) == simdjson::SUCCESS);
        FUZZ_REQUIRE(back == text);
    }
    return 0;
}
