#include "shell_core/bridge_key.h"

#include <array>
#include <cstdlib>

#include <sodium.h>

namespace halvora::bridge_key {

std::string make() {
    // Without a working random source there is no key worth having; the shell cannot run.
    if (sodium_init() < 0) std::abort();
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::array<char, bytes.size() * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    return std::string(hex.data(), bytes.size() * 2);
}

const std::string& process_key() {
    static const std::string key = make();
    return key;
}

bool matches(std::string_view expected, std::string_view offered) {
    // The length of a key is no secret; its bytes are.
    if (expected.empty() || expected.size() != offered.size()) return false;
    return sodium_memcmp(expected.data(), offered.data(), expected.size()) == 0;
}

}  // namespace halvora::bridge_key
