#pragma once
// Lets a WebDriver session (WebKitWebDriver starting us with --automation) drive the one
// window's view. Never enabled otherwise.
#include <webkit/webkit.h>

namespace halvora::shell {

// Called before any view exists: a view can only be created controlled by automation in a
// context that already allows it. Sessions are handed `*view`, filled in once it is created.
void allow_automation(WebKitWebContext* context, WebKitWebView* const* view);

}  // namespace halvora::shell
