#pragma once
// The one main window: the system's decorations around a web view that shows only our page.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "app_context.h"

namespace halvora::shell {

struct MainWindow {
    GtkWindow* window;
    WebKitWebView* view;
};

// Creates the window with its web view, not yet showing anything. Under automation the view
// is made controllable by the driver's session.
MainWindow create_main_window(GtkApplication* app, const AppContext& context,
                              WebKitWebContext* web_context, WebKitNetworkSession* session,
                              bool automation);

}  // namespace halvora::shell
