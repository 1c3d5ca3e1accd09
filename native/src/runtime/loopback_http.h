#pragma once
// The back end's only network code path: one HTTP exchange with a service on the loopback
// interface, on a fresh client of the platform's own (libcurl, WinHTTP) for every call, bounded in
// time and in body size. Both clients put the same bytes on the wire.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvora::runtime {

struct LoopbackCall {
    std::string url;
    // A POST of this JSON text when set, else a GET.
    std::optional<std::string_view> json_body;
    // One limit from the start of connecting to the end of the body.
    std::chrono::milliseconds limit;
    // A body longer than this is cut off while it arrives and refused.
    std::size_t body_cap;
};

enum class CallFault {
    none,
    // Not connected, broken, timed out, or answered with a status of 400 or above.
    request,
    // Answered, but with more body than the cap allows.
    oversized_body,
};

struct CallOutcome {
    CallFault fault = CallFault::none;
    std::string body;
};

// Blocks the calling thread; safe to call from several threads at once.
CallOutcome call_loopback(const LoopbackCall& call);

}  // namespace halvora::runtime
