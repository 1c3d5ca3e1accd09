#pragma once
// A real HTTP/1.1 server on 127.0.0.1 with an ephemeral port, scripted per request: status,
// headers, body (plain or chunked), a delay, silence, or a body that trickles in or stops short.
// One request per connection; every request it reads is kept for the test to inspect.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_socket.h"

namespace halvora::testing {

struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of the first header of that name (case-insensitive), or "" when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Sent with Transfer-Encoding: chunked in pieces of this many bytes when not 0.
    std::size_t chunk_size = 0;
    // Waited out before anything is sent; cut short when the server stops.
    std::chrono::milliseconds delay{0};
    // Reads the request and then holds the connection without a word until the server stops.
    bool never_answer = false;
    // Each byte of the body (as framed) waits this long before it goes out; the head goes at once.
    std::chrono::milliseconds trickle{0};
    // The last this many bytes of the body as framed (chunk sizes and the last chunk included)
    // never go out: the connection closes before them.
    std::size_t cut_short_by = 0;

    static HttpResponse json(std::string body, int status = 200);
};

class LoopbackServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base_address() const;
    std::vector<HttpRequest> requests() const;
    // Connections accepted, including those that never sent a whole request.
    std::size_t connection_count() const;

private:
    void accept_loop();
    void serve(std::unique_ptr<LoopbackSocket> connection);
    void send_response(const LoopbackSocket& connection, const HttpResponse& response);
    bool wait_unless_stopped(std::chrono::milliseconds delay);

    Handler handler_;
    LoopbackSocket listener_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopped_changed_;
    bool stopped_ = false;
    std::vector<HttpRequest> requests_;
    std::size_t connections_ = 0;
    // Shut down when the server stops, so that no worker stays blocked reading.
    std::set<const LoopbackSocket*> open_connections_;
    std::vector<std::thread> workers_;
    // Workers that have finished serving, joined at the next accept so a long benchmark run
    // does not pile up thousands of exited threads.
    std::vector<std::thread::id> finished_;
    std::thread acceptor_;
};

// A loopback port with nothing listening on it, held for the object's life so no other test
// can take it: connecting to it is refused at once.
class ClosedPort {
public:
    ClosedPort();
    std::string base_address() const;

private:
    LoopbackSocket socket_;
    std::uint16_t port_ = 0;
};

}  // namespace halvora::testing
