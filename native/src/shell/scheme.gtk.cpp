#include "scheme.h"

#include <string>

#include <libsoup/soup.h>

#include "gobject_ptr.h"
#include "page_origin.h"
#include "shell_core/content_policy.h"

namespace halvora::shell {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* table = static_cast<const assets::Table*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Only one host is served; halvora://elsewhere/ must not be a second origin with our page.
    if (!is_page_origin(uri)) {
        finish_not_found(request, std::string("asset not found: ") + uri);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    Result<assets::Response> found = assets::lookup(path != nullptr ? path : "", *table);
    if (!found) {
        finish_not_found(request, found.message());
        return;
    }
    // The table is static for the life of the process, so the stream reads it in place.
    auto stream = take_ref(g_memory_input_stream_new_from_data(
        found->body.data(), static_cast<gssize>(found->body.size()), nullptr));
    auto response = take_ref(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(found->body.size())));
    const std::string content_type(found->content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (found->content_security_policy) {
        soup_message_headers_append(headers, std::string(content_policy::header_name).c_str(),
                                    found->content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const assets::Table& table) {
    const std::string scheme(page_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request,
                                           const_cast<assets::Table*>(&table), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace halvora::shell
