// Trimming by the White_Space property on UTF-8 bytes, and the validity test for outside text.
#include "runtime/unicode_text.h"

#include <gtest/gtest.h>

namespace halvora::runtime {
namespace {

TEST(TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
    // All 25 White_Space code points, UTF-8 encoded.
    const std::vector<std::string> white = {
        "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00a0", "\u1680",
        "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
        "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
    };
    ASSERT_EQ(white.size(), 25u);
    std::string all;
    for (const auto& w : white) {
        EXPECT_EQ(trim_white_space(w + "x" + w), "x") << "U+" << std::hex << int(w[0]);
        all += w;
    }
    EXPECT_EQ(trim_white_space(all), "");
    EXPECT_EQ(trim_white_space(all + "a " + "\u00a0b" + all), "a \u00a0b");
}

TEST(TrimWhiteSpace, KeepsWhatIsNotWhiteSpace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"\u200b x \u200b", "\u200b x \u200b"},  // zero width space lacks the property
        {"\ufeffx\ufeff", "\ufeffx\ufeff"},     // so does the byte order mark
        {"\u180ex", "\u180ex"},                 // and the Mongolian vowel separator
        {" caf\u00e9 ", "caf\u00e9"},
        {" \U0001F319 ", "\U0001F319"},
        {"\xa0 x", "\xa0 x"},           // a stray continuation byte stops the scan
        {"x \xc2", "x \xc2"},           // so does a sequence cut short
        {"\xc2\x85x\xe3\x80\x80", "x"},  // while the real encodings are trimmed
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(trim_white_space(input), expected);
}

TEST(Utf8Validity, RefusesMalformedSequences) {
    EXPECT_TRUE(is_valid_utf8("gemma3:4b caf\u00e9 \U0001F319"));
    EXPECT_TRUE(is_valid_utf8(""));
    for (const char* bad : {"\xe9", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\xe2\x82"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

}  // namespace
}  // namespace halvora::runtime
