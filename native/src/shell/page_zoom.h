#pragma once
// Ctrl with +, − and 0 zoom the page in the steps of zoom_steps.h, as in a browser, so that a
// user who needs larger text can have it; the page reflows to the narrower width it then gets.
// The desktop's text scaling multiplies every step: a desktop set to large text starts the page
// larger, and Ctrl with 0 goes back to that size rather than below it.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace halvora::shell {

void add_page_zoom(GtkWindow* window, WebKitWebView* view);

// Keeps the step the user chose and multiplies it by `scale` from now on.
void set_text_scale(WebKitWebView* view, double scale);

}  // namespace halvora::shell
