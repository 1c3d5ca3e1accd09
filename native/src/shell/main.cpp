// Halvora Local: one window showing the embedded page, with the command bridge behind it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "app/dispatcher.h"
#include "app/key_options.h"
#include "app_context.h"
#include "automation.h"
#include "bridge.h"
#include "file_chooser.h"
#include "first_call_mark.h"
#include "gobject_ptr.h"
#include "lib/app_handle.h"
#include "lib/app_info.h"
#include "page_origin.h"
#include "recent_files.h"
#include "renderer_choice.h"
#include "scheme.h"
#include "shell_core/bridge_key.h"
#include "window.h"

namespace {

using namespace halvora;
using namespace halvora::shell;

constexpr int startup_failure = 101;

// `halvora-local --export-vault-key FILE` or `--import-vault-key FILE` carries the vault's key
// to another computer and ends, without a window or a display: 0 once done, 1 with the reason, 2
// for a wrong command line.
int run_key_option_line(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: halvora-local %s FILE | %s FILE\n", export_key_option.data(),
                     import_key_option.data());
        return 2;
    }
    const auto moved = run_key_option(argv[1], argv[2]);
    std::fprintf(moved ? stdout : stderr, "%s\n", (moved ? *moved : moved.message()).c_str());
    return moved ? 0 : 1;
}

// Beside those, the only argument ever read: WebKitWebDriver starts us with it to drive the window.
bool wants_automation(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--automation") return true;
    }
    return false;
}

struct Shell {
    AppContext context;
    std::unique_ptr<Bridge> bridge;
    AppHandle app;
    bool automation = false;
    GObjectPtr<WebKitWebContext> web_context;
    GObjectPtr<WebKitNetworkSession> network_session;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

void on_activate(GtkApplication* application, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // Every later activation is another start of the app in this session, handed over by
    // GApplication: it shows the one window, whose page and snapshot stay as they are.
    if (shell->window != nullptr) return gtk_window_present(shell->window);

    shell->web_context = take_ref(webkit_web_context_new());
    // The page keeps nothing between runs: cookies, storage, caches and the HSTS list live in
    // memory and end with the process, so the vault stays the only file the app leaves on disk.
    shell->network_session = take_ref(webkit_network_session_new_ephemeral());
    register_page_scheme(shell->web_context.get(), *shell->context.assets);
    std::shared_ptr<StandInFolder> stand_ins = prepare_stand_ins(shell->web_context.get());
    if (shell->automation) allow_automation(shell->web_context.get(), &shell->view);

    MainWindow main = create_main_window(application, shell->context, shell->web_context.get(),
                                         shell->network_session.get(), shell->automation);
    shell->window = main.window;
    shell->view = main.view;
    if (shell->automation) record_page_reports(main.view);
    mark_first_page_message(main.view);
    shell->bridge->attach(main.view);
    answer_file_choosers(main.view, std::move(stand_ins));

    webkit_web_view_load_uri(main.view, std::string(page_url).c_str());
    gtk_window_present(main.window);
    gtk_widget_grab_focus(GTK_WIDGET(main.view));
}

// A driven start takes the name when it is free, so that a later start finds its window, but
// runs beside an instance already there rather than hand its driver someone else's window.
// Registering starts GTK in the instance that gets the name, so it follows the display check.
bool runs_elsewhere(GtkApplication* application) {
    GApplication* app = G_APPLICATION(application);
    return !g_application_register(app, nullptr, nullptr) || g_application_get_is_remote(app);
}

std::string display_error() {
    const char* display = g_getenv("DISPLAY");
    if (display == nullptr || *display == '\0') display = g_getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0') return "no display is available";
    return std::string("cannot open display ") + display;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && is_key_option(argv[1])) return run_key_option_line(argc, argv);
    const bool automation = wants_automation(argc, argv);
    // The window's class (WM_CLASS) then names the app as its desktop entry does, so a desktop
    // shell groups the window under the entry and its icon.
    g_set_prgname(std::string(app_info::identifier).c_str());
    choose_frame_transport(automation);

    // Two windows on one vault each hold their own snapshot, and each save undoes what the other
    // saved before, so a user's start is unique on the session bus under the app's identifier:
    // a second start (a launcher clicked again, with whatever arguments) passes its activation
    // to the running instance, even one still starting, and ends with status 0 having opened
    // nothing. Without a session bus GApplication cannot ask and runs the start as an instance
    // of its own; the vault folder's lock still keeps the two instances' saves apart.
    // Our own command line is not GApplication's: it gets none, so it parses nothing.
    const std::string id(app_info::identifier);
    auto application = take_ref(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    const Dispatcher dispatcher;
    const std::string& key = bridge_key::process_key();

    Result<AppContext> context = build_app_context();
    if (!context) {
        std::fprintf(stderr, "%s\n", context.message().c_str());
        return startup_failure;
    }

    // GTK would end the process with its own status when there is no display; asking first
    // keeps every start-up failure at 101.
    if (!gtk_init_check()) {
        std::fprintf(stderr, "error while running Halvora Local: %s\n", display_error().c_str());
        return startup_failure;
    }

    if (automation && runs_elsewhere(application.get())) {
        application = take_ref(gtk_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE));
    }
    keep_picks_out_of_recent_files();

    Shell shell;
    shell.context = *context;
    shell.app = user_app_handle(UnlockPrompt::shown);
    shell.bridge = std::make_unique<Bridge>(dispatcher, shell.app, key);
    shell.automation = automation;
    g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &shell);

    const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    if (status != 0) {
        std::fprintf(stderr, "error while running Halvora Local: the application ended with status %d\n",
                     status);
        return startup_failure;
    }
    return EXIT_SUCCESS;
}
