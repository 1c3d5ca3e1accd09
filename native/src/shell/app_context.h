#pragma once
// Everything compiled into the program about its one window, gathered once before the window
// exists and only read afterwards.
#include <string_view>

#include <gio/gio.h>

#include "lib/app_info.h"
#include "lib/result.h"
#include "shell_core/assets.h"

namespace halvora::shell {

struct WindowSettings {
    std::string_view title = app_info::product_name;
    int width = 1280;
    int height = 820;
    int min_width = 980;
    int min_height = 680;
};

struct AppContext {
    const assets::Table* assets = nullptr;
    WindowSettings window;
    // The compiled-in window icon, already registered with GIO, or null in a build made
    // before the artwork existed.
    GResource* icons = nullptr;
};

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. On failure
// the message is the line to write before exiting.
Result<AppContext> build_app_context();

}  // namespace halvora::shell
