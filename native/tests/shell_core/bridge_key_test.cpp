/*
 * Checks the bridge key: make returns 32 lowercase hex characters and differs from call to call,
 * process_key hands back one string object for the whole process, and matches admits only an
 * exact, non-empty match.
 */
#include <gtest/gtest.h>

#include "shell_core/bridge_key.h"

namespace halvora::bridge_key {
namespace {

TEST(BridgeKey, Is128RandomBitsInLowercaseHexMadeOncePerProcess) {
    const std::string key = make();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two draws of 128 bits are vanishingly unlikely to collide, so equality here would mean the
    // key is not random.
    EXPECT_NE(make(), key);
    EXPECT_EQ(&process_key(), &process_key());
    EXPECT_EQ(process_key().size(), 32u);
}

TEST(BridgeKey, MatchesOnlyTheSameBytes) {
    const std::string key = make();
    std::string flipped = key;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    EXPECT_TRUE(matches(key, key));
    EXPECT_FALSE(matches(key, flipped));
    EXPECT_FALSE(matches(key, key.substr(0, 31)));  // a prefix is not the key
    EXPECT_FALSE(matches(key, key + "0"));
    EXPECT_FALSE(matches(key, ""));
    EXPECT_FALSE(matches("", ""));  // no key set means nothing is admitted
}

}  // namespace
}  // namespace halvora::bridge_key
