#include "automation.h"

#include <string>

#include "lib/app_info.h"

namespace halvora::shell {
namespace {

// The session asks for a browsing context; it gets the window that already shows our page,
// since the product never opens a second one.
WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer view) {
    return *static_cast<WebKitWebView* const*>(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(app_info::product_name).c_str());
    webkit_application_info_set_version(info, HALVORA_VERSION_MAJOR, HALVORA_VERSION_MINOR,
                                         HALVORA_VERSION_PATCH);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* const* view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                     const_cast<WebKitWebView**>(view));
}

}  // namespace halvora::shell
