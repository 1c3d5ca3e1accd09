#include "automation.h"

#include <string>

#include "gobject_ptr.h"
#include "lib/app_info.h"
#include "page_origin.h"

namespace halvora::shell {
namespace {

constexpr const char* report_recorder = R"JS((() => {
  "use strict";
  const seen = [];
  Object.defineProperty(window, "__halvoraWatch", { value: seen });
  // Lets a test show that recording began before the document was parsed.
  performance.mark("halvora:watching");
  const text = (value) => (value instanceof Error ? `${value.name}: ${value.message}` : String(value));
  const original = console.error.bind(console);
  console.error = (...parts) => {
    seen.push({ kind: "console.error", text: parts.map(text).join(" ") });
    original(...parts);
  };
  // The console shows these as errors too, so they are recorded under the same kind.
  addEventListener("error", (event) => {
    if (event instanceof ErrorEvent) seen.push({ kind: "console.error", text: `Uncaught ${event.message}` });
  });
  addEventListener("unhandledrejection", (event) =>
    seen.push({ kind: "console.error", text: `Unhandled rejection: ${text(event.reason)}` }));
  document.addEventListener("securitypolicyviolation", (event) =>
    seen.push({ kind: "securitypolicyviolation", directive: event.effectiveDirective, blocked: event.blockedURI }));
})();
)JS";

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

void record_page_reports(WebKitWebView* view) {
    const char* allowed[] = {page_url_pattern, nullptr};
    UserScriptPtr script(webkit_user_script_new(report_recorder, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed,
                                                nullptr));
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
}

}  // namespace halvora::shell
