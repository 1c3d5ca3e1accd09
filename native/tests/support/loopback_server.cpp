/*
 * A test HTTP/1.1 server on a loopback port: an acceptor thread takes each connection and gives it
 * a worker thread, which reads one request, records it, asks the handler for a response and writes
 * it with Connection: close. A response can be delayed, trickled byte by byte, cut short, sent
 * chunked or never sent, so a client's handling of slow and broken servers can be tested. mutex_
 * guards the recorded requests, the open connections, the worker lists and the stop flag. The
 * destructor sets the flag, wakes every waiting worker and the blocked accept, then joins all
 * threads.
 */
#include "support/loopback_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace halvora::testing {
namespace {

// Header names compare without regard to ASCII case, and only when the lengths are equal.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view reason_for(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Any other code still gets a reason phrase, so the status line keeps its three parts.
        default: return "Status";
    }
}

// Reads one request: the head up to the blank line, then a Content-Length body. Gives false
// when the peer goes away first.
bool read_request(const LoopbackSocket& connection, HttpRequest& request) {
    // Bytes read past the blank line stay in buffer and become the start of the body.
    std::string buffer;
    char chunk[8192];
    std::size_t head_end;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const std::size_t got = connection.receive(chunk, sizeof chunk);
        if (got == 0) return false;
        buffer.append(chunk, got);
    }
    std::string_view head(buffer.data(), head_end);
    auto line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    auto first_space = request_line.find(' ');
    auto second_space = request_line.find(' ', first_space + 1);
    // A request line without two spaces is treated like a lost peer.
    if (first_space == std::string_view::npos || second_space == std::string_view::npos) return false;
    request.method = request_line.substr(0, first_space);
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    while (line_end != std::string_view::npos) {
        // Skips the line just read and its CRLF; on the first pass that is the request line. The
        // last header has no CRLF after it within head, so find gives npos and the loop ends after
        // reading it.
        head.remove_prefix(line_end + 2);
        line_end = head.find("\r\n");
        std::string_view line = head.substr(0, line_end);
        auto colon = line.find(':');
        // A line with no colon is not a header and is ignored.
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    const std::string length_text = request.header("Content-Length");
    // No Content-Length means no body, so a chunked request body is not read.
    const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
    request.body = buffer.substr(head_end + 4);
    // Reads until at least the declared length has arrived; bytes beyond it stay in the body.
    while (request.body.size() < length) {
        const std::size_t got = connection.receive(chunk, sizeof chunk);
        if (got == 0) return false;
        request.body.append(chunk, got);
    }
    return true;
}

std::string response_head(const HttpResponse& response) {
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       std::string(reason_for(response.status)) + "\r\n";
    for (const auto& [name, value] : response.headers) text += name + ": " + value + "\r\n";
    // Every response closes its connection, since serve answers one request per connection.
    text += "Connection: close\r\n";
    // chunk_size 0 means a plain body with Content-Length; any other value sends the body chunked.
    if (response.chunk_size == 0)
        return text + "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
    return text + "Transfer-Encoding: chunked\r\n\r\n";
}

// The body as it goes on the wire: itself, or in chunks with their sizes and the last chunk.
std::string framed_body(const HttpResponse& response) {
    if (response.chunk_size == 0) return response.body;
    std::string text;
    char size_text[32];
    // Example: a 10-byte body with chunk_size 4 becomes chunks of 4, 4 and 2 bytes, each size
    // written in hex, then the zero-size last chunk.
    for (std::size_t at = 0; at < response.body.size(); at += response.chunk_size) {
        const std::string_view piece = std::string_view(response.body).substr(at, response.chunk_size);
        std::snprintf(size_text, sizeof size_text, "%zx\r\n", piece.size());
        text.append(size_text).append(piece).append("\r\n");
    }
    return text + "0\r\n\r\n";
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (same_name(key, name)) return value;
    return {};
}

bool HttpRequest::has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& member) { return same_name(member.first, name); });
}

HttpResponse HttpResponse::json(std::string body, int status) {
    HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = std::move(body);
    return response;
}

LoopbackServer::LoopbackServer(Handler handler)
    : handler_(std::move(handler)), listener_(LoopbackSocket::bind_any_port(true)), port_(listener_.port()) {
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Shutting the open sockets down lets workers blocked on them return.
        for (const LoopbackSocket* connection : open_connections_) connection->shut_down();
    }
    // Wakes workers waiting out a delay, a trickle or a never-answered request.
    stopped_changed_.notify_all();
    // The accept loop wakes for one more connection, finds the server stopped and ends: a knock
    // on its own port wakes it the same way on every platform. The knock stays open until then.
    const LoopbackSocket knock = LoopbackSocket::connect_to(port_);
    // The acceptor is joined first so no worker is added to workers_ while they are joined below.
    acceptor_.join();
    for (auto& worker : workers_) worker.join();
}

std::string LoopbackServer::base_address() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<HttpRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void LoopbackServer::accept_loop() {
    for (;;) {
        // Blocks until a connection arrives; the destructor's knock is what ends the loop.
        auto connection = std::make_unique<LoopbackSocket>(listener_.accept());
        std::vector<std::thread> exited;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            // A failed accept is skipped rather than ending the loop.
            if (!*connection) continue;
            ++connections_;
            open_connections_.insert(connection.get());
            // Moves the workers whose serve has finished to the end, to be joined and removed;
            // finished_ then starts empty again.
            auto done = std::partition(workers_.begin(), workers_.end(), [this](const std::thread& worker) {
                return std::find(finished_.begin(), finished_.end(), worker.get_id()) == finished_.end();
            });
            std::move(done, workers_.end(), std::back_inserter(exited));
            workers_.erase(done, workers_.end());
            finished_.clear();
            workers_.emplace_back(
                [this, owned = std::move(connection)]() mutable { serve(std::move(owned)); });
        }
        // Joined after the lock is released: a finished worker may still be returning, and waiting
        // for it must not hold the mutex the other workers need.
        for (auto& worker : exited) worker.join();
    }
}

bool LoopbackServer::wait_unless_stopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // True when the whole delay passed; false as soon as the server stops.
    return !stopped_changed_.wait_for(lock, delay, [this] { return stopped_; });
}

void LoopbackServer::send_response(const LoopbackSocket& connection, const HttpResponse& response) {
    std::string body = framed_body(response);
    // Drops cut_short_by bytes from the end of the framed body, chunk framing included, while the
    // head still announces the full body; a cut larger than the body leaves it empty.
    body.resize(body.size() - std::min(response.cut_short_by, body.size()));
    // With no trickle the head and body go out in one send.
    if (response.trickle.count() == 0) {
        connection.send_all(response_head(response) + body);
        return;
    }
    if (!connection.send_all(response_head(response))) return;
    for (const char& byte : body) {
        // Stops without sending the rest as soon as the server stops or a send fails.
        if (!wait_unless_stopped(response.trickle) || !connection.send_all(std::string_view(&byte, 1)))
            return;
    }
}

void LoopbackServer::serve(std::unique_ptr<LoopbackSocket> connection) {
    HttpRequest request;
    if (read_request(*connection, request)) {
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so requests() shows it even when no response ever
            // comes.
            requests_.push_back(request);
        }
        const HttpResponse response = handler_(request);
        // Holds the connection open without answering until the server is destroyed.
        if (response.never_answer) {
            std::unique_lock lock(mutex_);
            stopped_changed_.wait(lock, [this] { return stopped_; });
        } else if (wait_unless_stopped(response.delay)) {
            send_response(*connection, response);
        }
    }
    std::lock_guard lock(mutex_);
    // Removed from the open set before the socket is freed, so the destructor never shuts down a
    // freed socket.
    open_connections_.erase(connection.get());
    connection.reset();
    // Records this thread as done so the next accept can join it and drop it.
    finished_.push_back(std::this_thread::get_id());
}

// Holds a loopback port bound for the object's lifetime, passing false where the server's listener
// passes true.
ClosedPort::ClosedPort() : socket_(LoopbackSocket::bind_any_port(false)), port_(socket_.port()) {}

std::string ClosedPort::base_address() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace halvora::testing
