#pragma once
// For the start-up benchmark only: with HALVORA_MARK_FIRST_CALL set, the first message the page
// sends the host is marked on standard error with the monotonic clock ("first page message at
// N ns"), the same line the benchmark's empty WebKitGTK window writes. Without it, nothing is
// connected and the app behaves exactly as for any user.
#include <webkit/webkit.h>

namespace halvora::shell {

// Call before the bridge attaches, so the mark is taken before the call is dispatched.
void mark_first_page_message(WebKitWebView* view);

}  // namespace halvora::shell
