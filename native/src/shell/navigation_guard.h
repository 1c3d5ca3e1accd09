#pragma once
// Keeps the view on its own origin: no navigation elsewhere, no new windows, no permissions.
#include <webkit/webkit.h>

namespace halvora::shell {

void guard_navigation(WebKitWebView* view);

}  // namespace halvora::shell
