#include "runtime/loopback_http.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace halvora::runtime {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool curl_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

struct BodySink {
    std::string* body;
    std::size_t cap;
    bool overflowed = false;
};

// Returning less than was offered makes libcurl abort the transfer, so an oversized body is
// never held in memory beyond its cap.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t length = size * count;
    if (length > sink.cap - sink.body->size()) {
        sink.overflowed = true;
        return 0;
    }
    sink.body->append(data, length);
    return length;
}

bool append_header(HeaderList& list, const char* header) {
    curl_slist* grown = curl_slist_append(list.get(), header);
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
}

}  // namespace

CallOutcome call_loopback(const LoopbackCall& call) {
    CallOutcome outcome;
    outcome.fault = CallFault::request;
    if (!curl_ready()) return outcome;
    EasyHandle handle(curl_easy_init());
    if (!handle) return outcome;
    CURL* easy = handle.get();

    BodySink sink{&outcome.body, call.body_cap};
    // A limit of 0 means "no limit" to libcurl; the shortest real limit is one millisecond.
    const long limit_ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(call.limit.count(), 1));
    HeaderList headers;
    bool configured =
        curl_easy_setopt(easy, CURLOPT_URL, call.url.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit_ms) == CURLE_OK &&
        // Plain HTTP to the loopback service only: no other scheme, no redirect followed, and
        // no proxy from the environment may carry the user's text elsewhere.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect_body) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (configured && call.json_body) {
        // An empty "Expect:" stops libcurl waiting for a 100-continue on larger bodies.
        configured = append_header(headers, "Content-Type: application/json; charset=utf-8") &&
                     append_header(headers, "Expect:") &&
                     curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
                     curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(call.json_body->size())) == CURLE_OK &&
                     curl_easy_setopt(easy, CURLOPT_POSTFIELDS, call.json_body->data()) == CURLE_OK;
    }
    if (!configured) return outcome;

    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const auto failed = [&](CallFault fault) {
        outcome.fault = fault;
        outcome.body.clear();
        return outcome;
    };
    // The status decides before the body does: an error page is a failed request, whatever
    // its size.
    if (status >= 400) return failed(CallFault::request);
    if (sink.overflowed) return failed(CallFault::oversized_body);
    if (result != CURLE_OK || status == 0) return failed(CallFault::request);
    outcome.fault = CallFault::none;
    return outcome;
}

}  // namespace halvora::runtime
