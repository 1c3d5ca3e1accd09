/*
 * Checks the JSON helpers from both sides. Parsing refuses too much nesting, text after the value,
 * invalid UTF-8 and numbers no integer type holds. Compact writing orders members either byte-wise
 * by name or as given, keeps numbers' integer or double kind, escapes strings, and has an indented
 * form. Most cases go through round_trip, which parses and then writes back by name, so one
 * expected string checks both halves. Where a limit must hold across calls, one parser serves
 * every case.
 */
#include "lib/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halvora::json {
namespace {

// Wraps inner in levels copies of open and close; for example nested(2, "[", "]", "1") gives
// "[[1]]".
std::string nested(int levels, std::string_view open, std::string_view close, std::string_view inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// Parses and writes back compactly by name, or "<refused>".
std::string round_trip(std::string_view text) {
    simdjson::dom::parser parser;
    auto parsed = parse(parser, text);
    // The marker starts with '<', which no written JSON value does, so a refusal cannot pass for
    // output.
    if (!parsed) return "<refused>";
    std::string out;
    write_compact(out, *parsed, MemberOrder::by_name);
    return out;
}

// The cases put the limit at 127 levels: 127 are accepted and 128 refused, whether the innermost
// is empty or a scalar. An inner "[1]" or "{}" adds a level of its own, so 126 wrappers around it
// are the most accepted.
TEST(JsonParse, NestingLimitCountsEveryLevelIncludingAnEmptyInnermostOne) {
    struct Case {
        int levels;
        std::string_view open, close, inner;
        bool accepted;
    } cases[] = {
        {127, "[", "]", "", true},        {128, "[", "]", "", false},
        {127, "[", "]", "1", true},       {128, "[", "]", "1", false},
        {126, "[", "]", "[1]", true},     {127, "[", "]", "[1]", false},
        {127, "{\"a\":", "}", "1", true}, {128, "{\"a\":", "}", "1", false},
        {126, "{\"a\":", "}", "{}", true}, {127, "{\"a\":", "}", "{}", false},
        {127, "[", "]", "7", true},       {500, "[", "]", "", false},
    };
    simdjson::dom::parser parser;  // one parser throughout: the limit must not drift between calls
    for (const auto& c : cases) {
        std::string text = nested(c.levels, c.open, c.close, c.inner);
        EXPECT_EQ(parse(parser, text).ok(), c.accepted) << c.levels << " levels of " << c.open << c.inner;
    }
}

// Only whitespace may follow the value. Empty or blank text, a trailing comma, a surrogate or
// stray byte, NaN and 2^64 are all refused.
TEST(JsonParse, RefusesAnythingButWhitespaceAfterTheValueAndInvalidText) {
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {"1 x", false},
        {"{} {}", false},
        {"[] 1", false},
        {"[1] ]", false},
        {" {\"a\":1} \t\r\n", true},
        {"", false},
        {"   ", false},
        {"\"\xff\"", false},           // not UTF-8
        {"\"\xed\xa0\x80\"", false},   // a UTF-16 surrogate encoded as UTF-8
        {"\"\xc3\xa9\"", true},
        {"{\"a\":1,}", false},
        {"18446744073709551616", false},  // beyond every integer type: refused, not rounded
        {"NaN", false},
    };
    simdjson::dom::parser parser;
    for (const auto& c : cases) EXPECT_EQ(parse(parser, c.text).ok(), c.accepted) << c.text;
}

// Members are sorted at every depth, including inside arrays, while array elements keep their
// order; "B" sorts before "z" because uppercase bytes are lower.
TEST(JsonWrite, CompactByNameSortsEveryDepthByBytesAndKeepsArrays) {
    EXPECT_EQ(round_trip(R"({"b":1,"a":{"z":[3,1,{"y":0,"x":0}],"B":null},"":true})"),
              R"({"":true,"a":{"B":null,"z":[3,1,{"x":0,"y":0}]},"b":1})");
    // Byte order, not code point collation: "é" (C3 A9) sorts after every ASCII name.
    EXPECT_EQ(round_trip("{\"\xc3\xa9\":1,\"z\":2,\"Z\":3}"), "{\"Z\":3,\"z\":2,\"\xc3\xa9\":1}");
    // Duplicate names stay visible, in their given order.
    EXPECT_EQ(round_trip(R"({"b":1,"a":2,"b":3})"), R"({"a":2,"b":1,"b":3})");
    // Whitespace inside empty containers is dropped.
    EXPECT_EQ(round_trip(" [ ] "), "[]");
    EXPECT_EQ(round_trip(" { } "), "{}");
}

// Parsed and owned values write the same text, so an owned Object keeps its insertion order.
TEST(JsonWrite, AsGivenKeepsMemberOrder) {
    simdjson::dom::parser parser;
    auto parsed = parse(parser, R"({"b":1,"a":{"d":2,"c":3}})");
    ASSERT_TRUE(parsed);
    std::string out;
    write_compact(out, *parsed, MemberOrder::as_given);
    EXPECT_EQ(out, R"({"b":1,"a":{"d":2,"c":3}})");

    std::string owned;
    write_compact(owned, Value(Object{{"b", 1}, {"a", Object{{"d", 2}, {"c", 3}}}}), MemberOrder::as_given);
    EXPECT_EQ(owned, out);
}

// "1e0" is a double and comes out as "1.0", while "-0" is an integer and comes out as "0". A
// double too long to hold exactly, such as 123456789012345678.0, is written as its nearest double,
// 123456789012345680.0. The 64-bit integer bounds stay integers.
TEST(JsonWrite, NumbersReadBackAsTheSameValueAndKind) {
    struct Case {
        std::string_view text, written;
    } cases[] = {
        {"1", "1"},
        {"1.0", "1.0"},
        {"1e0", "1.0"},
        {"-0", "0"},
        {"-0.0", "-0.0"},
        {"0.1", "0.1"},
        {"0.72", "0.72"},
        {"1e300", "1e+300"},
        {"5e-324", "5e-324"},
        {"123456789012345678.0", "123456789012345680.0"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        std::string written = round_trip(c.text);
        EXPECT_EQ(written, c.written) << c.text;
        // The written text must itself read back to the same type and value.
        simdjson::dom::parser a, b;
        auto original = parse(a, c.text);
        auto again = parse(b, written);
        ASSERT_TRUE(original && again) << c.text;
        EXPECT_EQ(original->type(), again->type()) << c.text;
        // Integers are compared by type alone here; doubles must also match in value, so "-0.0"
        // must keep its sign.
        if (original->is_double()) {
            EXPECT_EQ(original->get_double().value(), again->get_double().value()) << c.text;
        }
    }
}

// Whole doubles gain ".0" so they read back as doubles. NaN and infinity have no JSON spelling and
// are written as null.
TEST(JsonWrite, OwnedNumbersIncludingValuesJsonCannotSpell) {
    struct Case {
        Value value;
        std::string_view written;
    } cases[] = {
        {Value(640), "640"},
        {Value(std::int64_t{-5}), "-5"},
        {Value(std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {Value(1.0), "1.0"},
        {Value(-3.0), "-3.0"},
        {Value(1e21), "1e+21"},
        {Value(0.9), "0.9"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
    };
    for (const auto& c : cases) {
        std::string out;
        write_compact(out, c.value, MemberOrder::by_name);
        EXPECT_EQ(out, c.written);
    }
}

// Only the quote, the backslash and bytes below 0x20 are escaped. DEL, '/' and multibyte UTF-8,
// U+2028 among them, stay raw.
TEST(JsonWrite, StringsAreEscapedAsJsonRequiresAndUtf8StaysRaw) {
    struct Case {
        std::string text, written;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"/", "\"/\""},
        {"caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x99\x82", "\"caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x99\x82\""},
        // Escapes at every position of an eight-byte stride, and after long clean runs.
        {"0123456\"89abcdef\n", "\"0123456\\\"89abcdef\\n\""},
        {"01234567\\", "\"01234567\\\\\""},
        {std::string(40, 'x') + "\x1f" + std::string(9, '\xc3'), "\"" + std::string(40, 'x') + "\\u001f" + std::string(9, '\xc3') + "\""},
    };
    for (const auto& c : cases) {
        std::string out;
        write_string(out, c.text);
        EXPECT_EQ(out, c.written);
    }
}

TEST(JsonWrite, EscapedStringsParseBackToTheSameBytes) {
    std::string every_byte;
    // Starts at 1, so every ASCII byte but NUL is included, followed by two-, three- and four-byte
    // UTF-8 letters.
    for (int c = 1; c < 0x80; ++c) every_byte += static_cast<char>(c);
    every_byte += "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80";
    std::string text;
    write_string(text, every_byte);
    simdjson::dom::parser parser;
    auto parsed = parse(parser, text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::string(parsed->get_string().value()), every_byte);
}

// The writer skips clean eight-byte words and jumps to the first byte to escape in the others:
// every position in and across a word, alone or followed closely by another, must come back.
TEST(JsonWrite, EscapesAtEveryPositionOfAWordParseBack) {
    simdjson::dom::parser parser;
    for (char special : {'"', '\\', '\n', '\x01', '\x1f'}) {
        for (std::size_t at = 0; at < 24; ++at) {
            for (std::size_t gap : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
                std::string text(24, 'a');
                // Positions 8 to 11 hold two two-byte letters, and cases that would overwrite them
                // are skipped so the UTF-8 stays valid.
                text.replace(8, 4, "\xc3\xa9\xc3\xa9");  // bytes above 0x7f never count as escapes
                // A quote follows at gap 0, 1 or 7; for example at=15 with gap 0 puts the second
                // escape at 16, the first byte of the next word. A second position past the end is
                // simply not placed.
                std::size_t second = at + 1 + gap;
                auto in_letters = [](std::size_t position) { return position >= 8 && position < 12; };
                if (in_letters(at) || in_letters(second)) continue;
                text[at] = special;
                if (second < text.size()) text[second] = '"';
                std::string written;
                write_string(written, text);
                auto parsed = parse(parser, written);
                ASSERT_TRUE(parsed) << written;
                EXPECT_EQ(std::string(parsed->get_string().value()), text) << "at " << at << " gap " << gap;
            }
        }
    }
}

// Each level is indented two spaces more, members are sorted by name as in the compact form, and
// empty containers and scalars stay on one line.
TEST(JsonWrite, IndentedFormSortsMembersAndPutsEachOnItsOwnLine) {
    Value request(Object{
        {"think", false},
        {"stream", false},
        {"options", Object{{"top_p", 0.9}, {"num_predict", 640}, {"temperature", 0.72}}},
        {"model", "gemma3:4b"},
        {"prompt", "hi \"you\"\n"},
        {"tags", Array{"a", 2, Array{}, Object{}}},
    });
    EXPECT_EQ(write_indented(request),
              "{\n"
              "  \"model\": \"gemma3:4b\",\n"
              "  \"options\": {\n"
              "    \"num_predict\": 640,\n"
              "    \"temperature\": 0.72,\n"
              "    \"top_p\": 0.9\n"
              "  },\n"
              "  \"prompt\": \"hi \\\"you\\\"\\n\",\n"
              "  \"stream\": false,\n"
              "  \"tags\": [\n"
              "    \"a\",\n"
              "    2,\n"
              "    [],\n"
              "    {}\n"
              "  ],\n"
              "  \"think\": false\n"
              "}");
    EXPECT_EQ(write_indented(Value(Object{})), "{}");
    EXPECT_EQ(write_indented(Value("x")), "\"x\"");
}

}  // namespace
}  // namespace halvora::json
