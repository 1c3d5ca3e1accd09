#include "page_zoom.h"

#include "shell_core/zoom_steps.h"

namespace halvora::shell {
namespace {

constexpr const char* text_scale_key = "halvora-text-scale";

double text_scale_of(WebKitWebView* view) {
    const auto* scale = static_cast<const double*>(g_object_get_data(G_OBJECT(view), text_scale_key));
    return scale != nullptr ? *scale : 1.0;
}

// The step the user is on, read back from the view, where a pinch may also have put it.
double user_level(WebKitWebView* view) { return webkit_web_view_get_zoom_level(view) / text_scale_of(view); }

gboolean zoom_by_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer view_pointer) {
    if ((state & GDK_CONTROL_MASK) == 0) return FALSE;
    auto* view = WEBKIT_WEB_VIEW(view_pointer);
    const double current = user_level(view);
    double wanted;
    switch (keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:  // + without Shift on most layouts
        case GDK_KEY_KP_Add: wanted = zoom_steps::larger(current); break;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract: wanted = zoom_steps::smaller(current); break;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
        case GDK_KEY_KP_Insert: wanted = zoom_steps::normal; break;
        default: return FALSE;
    }
    webkit_web_view_set_zoom_level(view, wanted * text_scale_of(view));
    return TRUE;
}

}  // namespace

void add_page_zoom(GtkWindow* window, WebKitWebView* view) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(zoom_by_key), view);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

void set_text_scale(WebKitWebView* view, double scale) {
    if (scale == text_scale_of(view)) return;
    const double level = user_level(view);
    g_object_set_data_full(G_OBJECT(view), text_scale_key, new double(scale),
                           [](gpointer kept) { delete static_cast<double*>(kept); });
    webkit_web_view_set_zoom_level(view, level * scale);
}

}  // namespace halvora::shell
