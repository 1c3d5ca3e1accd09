// The emptiest WebKitGTK window the app could be: GTK 4, one web view with the engine's
// defaults, and a page whose only script posts one message to the host. The start-up benchmark
// runs it beside the app, so the app's start-up time and memory read as a ratio against what
// WebKitGTK itself costs on the same machine in the same run.
#include <time.h>

#include <cstdio>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

constexpr const char* handler_name = "host";
constexpr const char* page =
    "<!doctype html><script>webkit.messageHandlers.host.postMessage(1)</script>";

// The same line the app writes under HALVORA_MARK_FIRST_CALL, read by the benchmark.
void on_message(WebKitUserContentManager*, JSCValue*, gpointer) {
    static bool marked = false;
    if (marked) return;
    marked = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first page message at %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

}  // namespace

int main() {
    gtk_init();
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    // The app's own default size, so both lay out and paint the same area.
    gtk_window_set_default_size(window, 1280, 820);

    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(manager, "script-message-received::host", G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler(manager, handler_name, nullptr);
    gtk_window_set_child(window, GTK_WIDGET(view));
    webkit_web_view_load_html(view, page, nullptr);
    gtk_window_present(window);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);  // until the benchmark ends the process
    return 0;
}
