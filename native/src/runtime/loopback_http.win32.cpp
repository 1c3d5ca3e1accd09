#include "runtime/loopback_http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>

namespace halvora::runtime {
namespace {

using Clock = std::chrono::steady_clock;

struct InternetCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

std::optional<std::wstring> widen(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return wide;
}

struct Target {
    std::wstring host;
    INTERNET_PORT port;
    // Path and query, as they go on the request line.
    std::wstring object;
};

// Plain http only: any other scheme would carry the user's text somewhere this client does not
// vouch for.
std::optional<Target> http_target(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP || parts.dwHostNameLength == 0) return std::nullopt;
    Target target{std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                  std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                      std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
    if (target.object.empty()) target.object = L"/";
    return target;
}

// WinHTTP knows only a limit per phase. Each phase gets what is left of the call's one limit,
// and the body is read against the same clock, so a body that trickles in cannot outlive it.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds limit) : end_(Clock::now() + limit) {}

    bool passed() const { return Clock::now() >= end_; }

    bool apply_to(HINTERNET request) const {
        // WinHTTP reads 0 as "no limit", so the last moments count as one millisecond.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
        DWORD ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 1, MAXLONG));
        const int phase = static_cast<int>(ms);
        return WinHttpSetTimeouts(request, phase, phase, phase, phase) &&
               WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ms, sizeof ms);
    }

private:
    Clock::time_point end_;
};

bool set_flag_option(HINTERNET handle, DWORD option, DWORD value) {
    return WinHttpSetOption(handle, option, &value, sizeof value);
}

// No redirect is followed, and nothing is kept or offered between requests. With keep-alive off
// WinHTTP adds no Connection header of its own (so under Wine), and libcurl sends none either.
bool disable_extras(HINTERNET request) {
    return set_flag_option(request, WINHTTP_OPTION_DISABLE_FEATURE,
                           WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION |
                               WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE) &&
           set_flag_option(request, WINHTTP_OPTION_REDIRECT_POLICY,
                           WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
}

DWORD response_status(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    return status;
}

std::optional<std::size_t> content_length(HINTERNET request) {
    DWORD length = 0;
    DWORD size = sizeof length;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    return length;
}

}  // namespace

CallOutcome call_loopback(const LoopbackCall& call) {
    CallOutcome outcome;
    outcome.fault = CallFault::request;
    const Deadline deadline(call.limit);

    const auto url = widen(call.url);
    if (!url) return outcome;
    const auto target = http_target(*url);
    if (!target) return outcome;

    // No proxy of the system's or the environment's may carry the user's text elsewhere.
    InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return outcome;
    InternetHandle connection(WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
    if (!connection) return outcome;
    InternetHandle request(WinHttpOpenRequest(connection.get(), call.json_body ? L"POST" : L"GET",
                                              target->object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
    if (!request || !disable_extras(request.get())) return outcome;

    // The headers libcurl sends, in its order, so the service sees the same bytes from either
    // platform: no User-Agent, Host first, `Accept: */*`, and for a body its type and length.
    std::wstring headers = L"Host: " + target->host;
    if (target->port != INTERNET_DEFAULT_HTTP_PORT) headers += L":" + std::to_wstring(target->port);
    headers += L"\r\nAccept: */*";
    void* body = WINHTTP_NO_REQUEST_DATA;
    DWORD body_length = 0;
    if (call.json_body) {
        body = const_cast<char*>(call.json_body->data());
        body_length = static_cast<DWORD>(call.json_body->size());
        headers += L"\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                   std::to_wstring(body_length);
    }
    if (!WinHttpAddRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE) ||
        !deadline.apply_to(request.get()) ||
        !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, body_length, body_length, 0) ||
        !deadline.apply_to(request.get()) || !WinHttpReceiveResponse(request.get(), nullptr))
        return outcome;

    const auto failed = [&](CallFault fault) {
        outcome.fault = fault;
        outcome.body.clear();
        return outcome;
    };
    // The status decides before the body does: an error page is a failed request, whatever
    // its size, and is not read at all.
    const DWORD status = response_status(request.get());
    if (status == 0 || status >= 400) return failed(CallFault::request);

    // Only what has arrived is read, so no read outlasts what is left of the limit, and the
    // body grows only while it stays within the cap.
    for (;;) {
        if (deadline.passed() || !deadline.apply_to(request.get())) return failed(CallFault::request);
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) return failed(CallFault::request);
        if (available == 0) break;
        if (available > call.body_cap - outcome.body.size()) return failed(CallFault::oversized_body);
        const std::size_t held = outcome.body.size();
        outcome.body.resize(held + available);
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), outcome.body.data() + held, available, &got))
            return failed(CallFault::request);
        outcome.body.resize(held + got);
    }
    // A connection closed before the announced length is a broken request, not a short body.
    if (const auto announced = content_length(request.get()); announced && *announced != outcome.body.size())
        return failed(CallFault::request);
    outcome.fault = CallFault::none;
    return outcome;
}

}  // namespace halvora::runtime
