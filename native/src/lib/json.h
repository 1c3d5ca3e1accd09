#pragma once
// JSON for the whole back end: simdjson reads (strict UTF-8, integers told from 1.0, duplicate
// members kept visible); one small writer of our own writes the two fixed forms.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <simdjson.h>

#include "result.h"

namespace halvora::json {

// A small owned value for the documents the back end builds itself (records, requests).
struct Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;  // members in insertion order

struct Value {
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array,
                 Object>
        data;
    Value() : data(nullptr) {}
    Value(std::nullptr_t) : data(nullptr) {}
    Value(bool b) : data(b) {}
    Value(int i) : data(std::int64_t{i}) {}
    Value(std::int64_t i) : data(i) {}
    Value(std::uint64_t u) : data(u) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(std::string_view s) : data(std::string(s)) {}
    Value(Array a) : data(std::move(a)) {}
    Value(Object o) : data(std::move(o)) {}
};

enum class MemberOrder { as_given, by_name };

// Compact form: no whitespace. by_name sorts members by their name bytes at every depth.
void write_compact(std::string& out, const Value& value, MemberOrder order);
void write_compact(std::string& out, simdjson::dom::element value, MemberOrder order);
// Indented form: two spaces a level, "name": value, members by name, no final line feed.
std::string write_indented(const Value& value);
// A JSON string literal, quotes included.
void write_string(std::string& out, std::string_view text);

// One JSON value and nothing after it but whitespace, at most 127 levels deep. The element
// lives as long as the parser and its next parse.
inline constexpr std::size_t max_depth = 127;
Result<simdjson::dom::element> parse(simdjson::dom::parser& parser, std::string_view text);

// Parses text that holds the user's words, as parse() does, in buffers it keeps from call to
// call (touching fresh megabytes costs more than the parse itself). Its own padded copy of the
// input and the strings the parser decodes stay there until wipe(), which zeroes every byte the
// last parse could have written; the destructor wipes too.
class PrivateParser {
public:
    PrivateParser() = default;
    ~PrivateParser() { wipe(); }
    PrivateParser(const PrivateParser&) = delete;
    PrivateParser& operator=(const PrivateParser&) = delete;

    // Parses a copy of `text` made in the parser's own buffer. The element lives until the
    // next parse or wipe.
    Result<simdjson::dom::element> parse(std::string_view text);
    // Parses `text` where it lies, sparing a copy; the caller wipes the text itself. Reserve
    // SIMDJSON_PADDING bytes of capacity beyond its size before filling it, or it is copied.
    Result<simdjson::dom::element> parse_in_place(const std::string& text);
    void wipe() noexcept;

private:
    Result<simdjson::dom::element> parse_recording_extent(std::string_view padded_text);

    simdjson::dom::parser parser_;
    std::string input_;          // the text, then room for the parser's padding
    std::size_t last_size_ = 0;  // of the text last parsed, here or in place
    std::size_t written_strings_ = 0;  // string buffer bytes the last parse wrote; 0 if unknown
};

}  // namespace halvora::json
