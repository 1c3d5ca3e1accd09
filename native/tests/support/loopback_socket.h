#pragma once
// The few socket calls the scripted loopback server makes, behind one seam: the server's HTTP
// and scripting live in loopback_server.cpp, and each platform's file
// (loopback_socket.<platform>.cpp) speaks its own socket API.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace halvora::testing {

// One TCP socket on 127.0.0.1, closed with the object.
class LoopbackSocket {
public:
    // Bound to a port of the system's choosing: listening on it when `listen` is set, else
    // holding it with nothing to answer there. Throws std::runtime_error when that fails.
    static LoopbackSocket bind_any_port(bool listen);
    // Connected to that port of 127.0.0.1; an invalid socket when refused.
    static LoopbackSocket connect_to(std::uint16_t port);

    LoopbackSocket() = default;
    LoopbackSocket(LoopbackSocket&& other) noexcept : handle_(std::exchange(other.handle_, invalid)) {}
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~LoopbackSocket();

    explicit operator bool() const { return handle_ != invalid; }
    std::uint16_t port() const;
    // The next connection; an invalid socket when accepting failed.
    LoopbackSocket accept() const;
    // Fills some of `buffer`; 0 when the peer has gone or the read failed.
    std::size_t receive(char* buffer, std::size_t size) const;
    // False when the peer went away before everything was sent.
    bool send_all(std::string_view data) const;
    // Ends both directions, so that a thread blocked reading this socket wakes up. Safe while
    // another thread uses the socket.
    void shut_down() const;

private:
    // A descriptor on Linux, a SOCKET on Windows: -1 is the invalid one of both.
    static constexpr std::intptr_t invalid = -1;
    explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = invalid;
};

}  // namespace halvora::testing
