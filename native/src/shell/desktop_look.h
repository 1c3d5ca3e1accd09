#pragma once
// The window and its page follow the desktop's look while the app runs. The page learns most of
// it through the standard media features, which WebKitGTK derives from GTK's settings: a dark
// wish becomes prefers-color-scheme: dark and animations turned off prefers-reduced-motion:
// reduce. High contrast, which WebKitGTK for GTK 4 never reports as prefers-contrast, reaches the
// page as data-contrast="more" on its root element and the frame as GTK's high-contrast theme.
// Text scaling becomes the page's zoom (page_zoom.h). HALVORA_COLOR_SCHEME=dark or light
// overrides the desktop's colour scheme.
#include <gio/gio.h>
#include <webkit/webkit.h>

namespace halvora::shell {

// Applies at once what GSettings and the environment say, asks the Settings portal without
// waiting for it, and applies every later answer and change for as long as `view` lives. What
// cannot be read (no session bus, no portal, no schema) leaves GTK's own settings, silently.
void follow_desktop_look(GApplication* app, WebKitWebView* view);

}  // namespace halvora::shell
