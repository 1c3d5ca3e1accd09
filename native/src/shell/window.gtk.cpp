#include "window.h"

#include <string>

#include "desktop_look.h"
#include "lib/app_info.h"
#include "navigation_guard.h"
#include "page_zoom.h"

namespace halvora::shell {
namespace {

constexpr const char* icon_resource_path = "/app/halvora/local/icons";

// Zoom is the keys' alone (page_zoom.h): a touchpad's stream of small scrolls with Ctrl held
// would jump the page through every level.
gboolean swallow_zoom_scroll(GtkEventControllerScroll* controller, double, double, gpointer) {
    const GdkModifierType state =
        gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    return (state & GDK_CONTROL_MASK) != 0;
}

// Dropped files are taken by the window and ignored, so the page never receives a file drop
// and the view never tries to open one.
gboolean ignore_drop(GtkDropTarget*, const GValue*, double, double, gpointer) { return TRUE; }

void add_input_guards(GtkWindow* window) {
    GtkEventController* wheel = gtk_event_controller_scroll_new(
        static_cast<GtkEventControllerScrollFlags>(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
    gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
    g_signal_connect(wheel, "scroll", G_CALLBACK(swallow_zoom_scroll), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), wheel);

    // Files only: text dragged within the page must still reach the page's own fields.
    GType drop_types[] = {GDK_TYPE_FILE_LIST, G_TYPE_FILE};
    const auto actions = static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE |
                                                     GDK_ACTION_LINK);
    GtkDropTarget* drops = gtk_drop_target_new(G_TYPE_INVALID, actions);
    gtk_drop_target_set_gtypes(drops, drop_types, G_N_ELEMENTS(drop_types));
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drops), GTK_PHASE_CAPTURE);
    g_signal_connect(drops, "drop", G_CALLBACK(ignore_drop), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(drops));
}

void use_compiled_in_icon(const AppContext& context) {
    if (context.icons == nullptr) return;
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                     icon_resource_path);
    gtk_window_set_default_icon_name(std::string(app_info::identifier).c_str());
}

WebKitSettings* page_settings() {
    WebKitSettings* settings = webkit_settings_new();
#ifdef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    return settings;
}

}  // namespace

MainWindow create_main_window(GtkApplication* app, const AppContext& context,
                              WebKitWebContext* web_context, WebKitNetworkSession* session,
                              bool automation) {
    use_compiled_in_icon(context);
    const WindowSettings& settings = context.window;

    GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
    const std::string title(settings.title);
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_decorated(window, TRUE);

    WebKitSettings* view_settings = page_settings();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "network-session", session, "settings",
        view_settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_unref(view_settings);
    // The minimum belongs to the page area, so the title bar does not eat into it.
    gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_width, settings.min_height);
    add_page_zoom(window, view);
    // Before the window shows, so that its frame and the page's first paint are in the look the
    // desktop asks for wherever it can be read at once.
    follow_desktop_look(G_APPLICATION(app), view);
    guard_navigation(view);
    // A close asked by the engine (a driver ending its session) closes the window like the user.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_close), window);

    gtk_window_set_child(window, GTK_WIDGET(view));
    add_input_guards(window);
    return MainWindow{window, view};
}

}  // namespace halvora::shell
