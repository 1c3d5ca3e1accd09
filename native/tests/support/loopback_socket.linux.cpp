#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace halvora::testing {
namespace {

// Port 0 lets bind pick a free port; the address and the port both go in network byte order.
sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

// A failed socket() leaves the handle at -1, so `!bound` catches it before bind is tried; when the
// throw unwinds, bound closes any descriptor that did open. A backlog of 64 lets queued connects
// wait for accept.
LoopbackSocket LoopbackSocket::bind_any_port(bool listen) {
    LoopbackSocket bound(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback_address(0);
    if (!bound || ::bind(fd_of(bound.handle_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listen && ::listen(fd_of(bound.handle_), 64) != 0))
        throw std::runtime_error("could not take a loopback port");
    return bound;
}

// A refused connect returns a default, invalid socket, and the opened descriptor closes with
// `connected`.
LoopbackSocket LoopbackSocket::connect_to(std::uint16_t port) {
    LoopbackSocket connected(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback_address(port);
    if (connected &&
        ::connect(fd_of(connected.handle_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {};
    return connected;
}

LoopbackSocket::~LoopbackSocket() {
    if (*this) ::close(fd_of(handle_));
}

// Reading the bound address back is how a caller learns which port the system picked for port 0.
std::uint16_t LoopbackSocket::port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("getsockname failed");
    return ntohs(address.sin_port);
}

LoopbackSocket LoopbackSocket::accept() const {
    return LoopbackSocket(::accept4(fd_of(handle_), nullptr, nullptr, SOCK_CLOEXEC));
}

// A read interrupted by a signal is retried; any other error is reported as 0, the same as the
// peer closing.
std::size_t LoopbackSocket::receive(char* buffer, std::size_t size) const {
    for (;;) {
        const ssize_t got = ::recv(fd_of(handle_), buffer, size, 0);
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
}

// send may take only part of the data, so the loop drops what went and sends the rest; 0 or any
// error other than EINTR ends it with false.
bool LoopbackSocket::send_all(std::string_view data) const {
    while (!data.empty()) {
        // A peer that has gone must not end the test program with SIGPIPE.
        const ssize_t sent = ::send(fd_of(handle_), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// SHUT_RDWR makes a recv blocked in another thread return 0 while the descriptor stays open and
// owned by the object.
void LoopbackSocket::shut_down() const { ::shutdown(fd_of(handle_), SHUT_RDWR); }

}  // namespace halvora::testing
