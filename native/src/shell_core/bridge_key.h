#pragma once
// The key that every call from the page carries: only the page the shell injected it into
// knows it, so a call without it is not dispatched.
#include <string>
#include <string_view>

namespace halvora::bridge_key {

// 128 random bits as 32 lowercase hexadecimal characters.
std::string make();

// Made on first use, then the same for the life of the process.
const std::string& process_key();

// Constant-time comparison; a key of another length never matches.
bool matches(std::string_view expected, std::string_view offered);

}  // namespace halvora::bridge_key
