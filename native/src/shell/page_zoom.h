#pragma once
// Ctrl with +, − and 0 zoom the page in the steps of zoom_steps.h, as in a browser, so that a
// user who needs larger text can have it; the page reflows to the narrower width it then gets.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace halvora::shell {

void add_page_zoom(GtkWindow* window, WebKitWebView* view);

}  // namespace halvora::shell
