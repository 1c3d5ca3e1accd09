#include "json.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#include <sodium.h>

namespace halvora::json {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// --- strings -------------------------------------------------------------------------------

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// The top bit of each byte that may be a quote, a backslash or a control character; zero when
// none of the eight is. Bytes of 0x80 and above never count, so UTF-8 text goes through
// untouched. Only the lowest flag is certain: a borrow can raise false flags above it.
inline std::uint64_t escape_flags(std::uint64_t w) {
    std::uint64_t below_space = (w - ones * 0x20) & ~w;
    std::uint64_t quote = w ^ (ones * '"');
    std::uint64_t backslash = w ^ (ones * '\\');
    std::uint64_t has_quote = (quote - ones) & ~quote;
    std::uint64_t has_backslash = (backslash - ones) & ~backslash;
    return (below_space | has_quote | has_backslash) & highs;
}

// Clean bytes before the first one to look at in a word with flags. Document bodies carry an
// escape every few dozen bytes: jumping straight to it beats stepping through the word.
inline std::size_t clean_prefix(std::uint64_t flags) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    return 0;
}

inline bool byte_needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void write_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char unicode[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(unicode, sizeof unicode);
        }
    }
}

// --- numbers -------------------------------------------------------------------------------

template <class Integer>
void write_integer(std::string& out, Integer value) {
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Shortest text that reads back to the same double; a whole value keeps ".0" so a reader can
// still tell it from an integer. JSON has no spelling for NaN or infinity: they become null.
void write_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    bool looks_integral = std::all_of(buffer, end, [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    out.append(buffer, end);
    if (looks_integral) out += ".0";
}

// --- owned values --------------------------------------------------------------------------

std::vector<std::size_t> member_order(const Object& object, MemberOrder order) {
    std::vector<std::size_t> indices(object.size());
    std::iota(indices.begin(), indices.end(), std::size_t{0});
    if (order == MemberOrder::by_name)
        std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
            return std::string_view(object[a].first) < std::string_view(object[b].first);
        });
    return indices;
}

void write_scalar(std::string& out, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) out += "null";
            else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>)
                write_integer(out, v);
            else if constexpr (std::is_same_v<T, double>) write_double(out, v);
            else if constexpr (std::is_same_v<T, std::string>) write_string(out, v);
        },
        value.data);
}

void write_value_compact(std::string& out, const Value& value, MemberOrder order) {
    if (const auto* array = std::get_if<Array>(&value.data)) {
        out += '[';
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (i) out += ',';
            write_value_compact(out, (*array)[i], order);
        }
        out += ']';
    } else if (const auto* object = std::get_if<Object>(&value.data)) {
        out += '{';
        bool first = true;
        for (std::size_t i : member_order(*object, order)) {
            if (!first) out += ',';
            first = false;
            write_string(out, (*object)[i].first);
            out += ':';
            write_value_compact(out, (*object)[i].second, order);
        }
        out += '}';
    } else {
        write_scalar(out, value);
    }
}

void write_newline(std::string& out, int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void write_value_indented(std::string& out, const Value& value, int level) {
    if (const auto* array = std::get_if<Array>(&value.data)) {
        if (array->empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (i) out += ',';
            write_newline(out, level + 1);
            write_value_indented(out, (*array)[i], level + 1);
        }
        write_newline(out, level);
        out += ']';
    } else if (const auto* object = std::get_if<Object>(&value.data)) {
        if (object->empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (std::size_t i : member_order(*object, MemberOrder::by_name)) {
            if (!first) out += ',';
            first = false;
            write_newline(out, level + 1);
            write_string(out, (*object)[i].first);
            out += ": ";
            write_value_indented(out, (*object)[i].second, level + 1);
        }
        write_newline(out, level);
        out += '}';
    } else {
        write_scalar(out, value);
    }
}

// --- parsed documents ----------------------------------------------------------------------

struct Member {
    std::string_view name;
    element value;
    std::size_t position;  // keeps members of the same name in their given order
};

bool member_before(const Member& a, const Member& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.position < b.position;
}

// `members` is one scratch stack shared by every depth: each object pushes its members, writes
// them and pops them, so a whole document needs one allocation however many objects it holds.
void write_element_compact(std::string& out, element value, MemberOrder order, std::vector<Member>& members) {
    switch (value.type()) {
        case element_type::ARRAY: {
            out += '[';
            bool first = true;
            for (element item : simdjson::dom::array(value.get_array().value_unsafe())) {
                if (!first) out += ',';
                first = false;
                write_element_compact(out, item, order, members);
            }
            out += ']';
            return;
        }
        case element_type::OBJECT: {
            std::size_t begin = members.size();
            for (auto field : simdjson::dom::object(value.get_object().value_unsafe()))
                members.push_back(Member{field.key, field.value, members.size() - begin});
            std::size_t end = members.size();
            if (order == MemberOrder::by_name &&
                !std::is_sorted(members.begin() + begin, members.begin() + end, member_before))
                std::sort(members.begin() + begin, members.begin() + end, member_before);
            out += '{';
            for (std::size_t i = begin; i < end; ++i) {
                if (i != begin) out += ',';
                write_string(out, members[i].name);
                out += ':';
                write_element_compact(out, members[i].value, order, members);
            }
            out += '}';
            members.resize(begin);
            return;
        }
        case element_type::STRING: write_string(out, value.get_string().value_unsafe()); return;
        case element_type::INT64: write_integer(out, value.get_int64().value_unsafe()); return;
        case element_type::UINT64: write_integer(out, value.get_uint64().value_unsafe()); return;
        case element_type::DOUBLE: write_double(out, value.get_double().value_unsafe()); return;
        case element_type::BOOL: out += value.get_bool().value_unsafe() ? "true" : "false"; return;
        case element_type::NULL_VALUE: out += "null"; return;
    }
}

// Levels of arrays and objects, an empty one included. Walked only for the rare document that
// sits right at the limit, where the parser's own count is not exact (see parse).
std::size_t nesting_depth(element value) {
    std::size_t deepest = 0;
    if (value.type() == element_type::ARRAY) {
        for (element item : simdjson::dom::array(value.get_array().value_unsafe())) deepest = std::max(deepest, nesting_depth(item));
        return deepest + 1;
    }
    if (value.type() == element_type::OBJECT) {
        for (auto field : simdjson::dom::object(value.get_object().value_unsafe()))
            deepest = std::max(deepest, nesting_depth(field.value));
        return deepest + 1;
    }
    return 0;
}

bool set_parser_depth(simdjson::dom::parser& parser, std::size_t depth) {
    if (parser.max_depth() == depth) return true;
    std::size_t capacity = std::max(parser.capacity(), std::size_t{simdjson::dom::MINIMAL_DOCUMENT_CAPACITY});
    return parser.allocate(capacity, depth) == simdjson::SUCCESS;
}

Failure refused() { return fail("The text is not one JSON value of at most 127 levels."); }

// The parser counts only levels that hold something, and refuses a document when that count
// reaches its limit: with a limit of L it accepts L-1 filled levels plus one empty innermost
// array or object. So a limit of 127 accepts every document of at most 127 levels but refuses
// some of exactly 127; those are parsed again one level looser and measured exactly.
//
// `padded`: SIMDJSON_PADDING readable bytes follow the text, so the parser reads it in place
// instead of copying it into a buffer of its own.
Result<element> parse_text(simdjson::dom::parser& parser, std::string_view text, bool padded) {
    if (!set_parser_depth(parser, max_depth)) return refused();
    auto parsed = parser.parse(text.data(), text.size(), !padded);
    if (parsed.error() == simdjson::DEPTH_ERROR) {
        if (!set_parser_depth(parser, max_depth + 1)) return refused();
        parsed = parser.parse(text.data(), text.size(), !padded);
        if (!parsed.error() && nesting_depth(parsed.value_unsafe()) > max_depth) return refused();
    }
    if (parsed.error()) return refused();
    return parsed.value_unsafe();
}

}  // namespace

void write_string(std::string& out, std::string_view text) {
    out += '"';
    const char* data = text.data();
    std::size_t size = text.size();
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            std::uint64_t flags = escape_flags(word);
            if (flags == 0) {
                i += 8;
                continue;
            }
            i += clean_prefix(flags);
        }
        auto c = static_cast<unsigned char>(data[i]);
        if (byte_needs_escape(c)) {
            out.append(data + run, i - run);
            write_escape(out, c);
            run = i + 1;
        }
        ++i;
    }
    out.append(data + run, size - run);
    out += '"';
}

void write_compact(std::string& out, const Value& value, MemberOrder order) {
    write_value_compact(out, value, order);
}

void write_compact(std::string& out, element value, MemberOrder order) {
    thread_local std::vector<Member> members;
    members.clear();
    write_element_compact(out, value, order, members);
}

std::string write_indented(const Value& value) {
    std::string out;
    write_value_indented(out, value, 0);
    return out;
}

Result<element> parse(simdjson::dom::parser& parser, std::string_view text) {
    return parse_text(parser, text, /*padded=*/false);
}

namespace {

// The bytes of the string buffer a whole parse wrote. Its strings lie there one after another
// in the order of the document, each as a 4-byte length, the text and a NUL, so the last one
// ends them; the vector stores that copied it may have run up to a padding's width beyond.
std::size_t string_bytes_written(const simdjson::dom::document& document) {
    const std::uint64_t* tape = document.tape.get();
    const std::size_t tape_end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
    std::size_t last_string = SIZE_MAX;
    for (std::size_t i = 1; i < tape_end; ++i) {
        auto type = static_cast<char>(tape[i] >> 56);
        if (type == '"') last_string = tape[i] & simdjson::internal::JSON_VALUE_MASK;
        else if (type == 'l' || type == 'u' || type == 'd') ++i;  // the number fills the next word
    }
    if (last_string == SIZE_MAX) return simdjson::SIMDJSON_PADDING;
    std::uint32_t length;
    std::memcpy(&length, document.string_buf.get() + last_string, sizeof length);
    return last_string + sizeof length + length + 1 + simdjson::SIMDJSON_PADDING;
}

}  // namespace

Result<element> PrivateParser::parse_recording_extent(std::string_view text) {
    auto parsed = parse_text(parser_, text, /*padded=*/true);
    written_strings_ = parsed ? string_bytes_written(parser_.doc) : 0;
    return parsed;
}

Result<element> PrivateParser::parse(std::string_view text) {
    // Emptied first, so that growing the buffer copies nothing into the new one and leaves
    // nothing readable in the old.
    wipe();
    try {
        input_.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    } catch (const std::bad_alloc&) {
        return refused();  // as the parser answers when it cannot allocate
    }
    input_.append(text);
    last_size_ = text.size();
    return parse_recording_extent(input_);
}

Result<element> PrivateParser::parse_in_place(const std::string& text) {
    if (text.capacity() - text.size() < simdjson::SIMDJSON_PADDING) return parse(text);
    wipe();
    last_size_ = text.size();
    return parse_recording_extent(text);
}

void PrivateParser::wipe() noexcept {
    sodium_memzero(input_.data(), input_.size());
    input_.clear();
    // Decoded strings go to the document's string buffer one after another. After a whole
    // parse the document tells where they end. After a refused one it does not, and for n bytes
    // of input the parser sizes that buffer as below (its worst case, with room for the vector
    // stores that run past a string's end), so that much covers all it wrote.
    const auto& document = parser_.doc;
    if (document.string_buf && last_size_ != 0) {
        auto string_bytes = [](std::size_t n) { return SIMDJSON_ROUNDUP_N(5 * n / 3 + simdjson::SIMDJSON_PADDING, 64); };
        std::size_t written = written_strings_ != 0 ? written_strings_ : string_bytes(last_size_);
        sodium_memzero(document.string_buf.get(), std::min(written, string_bytes(document.capacity())));
    }
    last_size_ = 0;
    written_strings_ = 0;
}

}  // namespace halvora::json
