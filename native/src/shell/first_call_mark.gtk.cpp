#include "first_call_mark.h"

#include <time.h>

#include <cstdio>

namespace halvora::shell {
namespace {

gboolean on_first_message(WebKitUserContentManager* manager, JSCValue*, WebKitScriptMessageReply*,
                          gpointer) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    g_signal_handlers_disconnect_by_func(manager, reinterpret_cast<gpointer>(on_first_message),
                                         nullptr);
    std::fprintf(stderr, "first page message at %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return FALSE;  // not handled here: the bridge still answers the call
}

}  // namespace

void mark_first_page_message(WebKitWebView* view) {
    if (g_getenv("HALVORA_MARK_FIRST_CALL") == nullptr) return;
    g_signal_connect(webkit_web_view_get_user_content_manager(view),
                     "script-message-with-reply-received", G_CALLBACK(on_first_message), nullptr);
}

}  // namespace halvora::shell
