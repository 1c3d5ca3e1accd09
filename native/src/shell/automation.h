#pragma once
// Lets a WebDriver session (WebKitWebDriver starting us with --automation) drive the one
// window's view. Never enabled otherwise.
#include <webkit/webkit.h>

namespace halvora::shell {

// `view` must have been created controlled by automation and outlive the context.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace halvora::shell
