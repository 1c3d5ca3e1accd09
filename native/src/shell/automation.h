#pragma once
// Lets a WebDriver session (WebKitWebDriver starting us with --automation) drive the one
// window's view. Never enabled otherwise.
#include <webkit/webkit.h>

namespace halvora::shell {

// Called before any view exists: a view can only be created controlled by automation in a
// context that already allows it. Sessions are handed `*view`, filled in once it is created.
void allow_automation(WebKitWebContext* context, WebKitWebView* const* view);

// Records, from the first moment of every load of our page, what the console shows as an error
// (console.error, uncaught exceptions, unhandled rejections) and every content policy violation,
// into window.__halvoraWatch for the driver to read. A listener added by the driver after load
// would miss everything that happens during start-up. Only ever added under automation: the
// product page has no such recorder, and the bridge's own script stays as small as it is.
void record_page_reports(WebKitWebView* view);

}  // namespace halvora::shell
