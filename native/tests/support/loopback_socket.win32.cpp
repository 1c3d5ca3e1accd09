#include "support/loopback_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace halvora::testing {
namespace {

// Winsock must be started once per process before its first socket; it stays up until exit.
void start_winsock() {
    // The function-local static runs WSAStartup once, thread-safely, on the first call; a failure
    // is remembered and thrown again on every later call.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) throw std::runtime_error("Winsock did not start");
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

SOCKET socket_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// Not inherited by any process a test starts, as SOCK_CLOEXEC does on Linux.
std::intptr_t new_socket() {
    // Every socket is made through here, so no socket call can run before Winsock has started.
    start_winsock();
    return static_cast<std::intptr_t>(
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

}  // namespace

LoopbackSocket LoopbackSocket::bind_any_port(bool listen) {
    LoopbackSocket bound(new_socket());
    sockaddr_in address = loopback_address(0);
    if (!bound ||
        ::bind(socket_of(bound.handle_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listen && ::listen(socket_of(bound.handle_), 64) != 0))
        throw std::runtime_error("could not take a loopback port");
    return bound;
}

LoopbackSocket LoopbackSocket::connect_to(std::uint16_t port) {
    LoopbackSocket connected(new_socket());
    sockaddr_in address = loopback_address(port);
    if (connected &&
        ::connect(socket_of(connected.handle_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {};
    return connected;
}

LoopbackSocket::~LoopbackSocket() {
    if (*this) ::closesocket(socket_of(handle_));
}

std::uint16_t LoopbackSocket::port() const {
    sockaddr_in address{};
    // Winsock's getsockname takes the length as an int rather than a socklen_t.
    int length = sizeof address;
    if (::getsockname(socket_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("getsockname failed");
    return ntohs(address.sin_port);
}

LoopbackSocket LoopbackSocket::accept() const {
    // A failed accept gives INVALID_SOCKET, which the object then reports as invalid.
    return LoopbackSocket(static_cast<std::intptr_t>(::accept(socket_of(handle_), nullptr, nullptr)));
}

std::size_t LoopbackSocket::receive(char* buffer, std::size_t size) const {
    // Winsock lengths are int, so one read asks for at most INT_MAX bytes; receive may return
    // fewer than asked in any case.
    const int wanted = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    const int got = ::recv(socket_of(handle_), buffer, wanted, 0);
    // SOCKET_ERROR is negative and maps to 0, the same as the peer closing.
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

bool LoopbackSocket::send_all(std::string_view data) const {
    while (!data.empty()) {
        // Each send is capped at INT_MAX bytes and the loop sends what remains; no no-signal flag
        // is passed, since Winsock raises no SIGPIPE.
        const int sent = ::send(socket_of(handle_), data.data(),
                                static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX)), 0);
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// SD_BOTH ends both directions, which wakes a recv blocked in another thread.
void LoopbackSocket::shut_down() const { ::shutdown(socket_of(handle_), SD_BOTH); }

}  // namespace halvora::testing
