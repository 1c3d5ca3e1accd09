#include "page_origin.h"

#include <string>

#include <glib.h>

#include "gobject_ptr.h"

namespace halvora::shell {

bool is_page_origin(std::string_view uri) {
    const std::string text(uri);
    GUriPtr parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!parsed) return false;
    const char* scheme = g_uri_get_scheme(parsed.get());
    const char* host = g_uri_get_host(parsed.get());
    // Schemes and host names are case-insensitive; the engine may hand either form over.
    return scheme != nullptr && g_ascii_strcasecmp(scheme, page_scheme.data()) == 0 &&
           host != nullptr && g_ascii_strcasecmp(host, page_host.data()) == 0 &&
           g_uri_get_userinfo(parsed.get()) == nullptr && g_uri_get_port(parsed.get()) == -1;
}

}  // namespace halvora::shell
