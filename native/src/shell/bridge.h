#pragma once
// The page's only road to the back end, over WebKitGTK: the protocol's page script
// (shell_core/bridge_protocol.h) posts each call, with the process key, to a script message
// handler that answers through the message's reply. This is the transport; which calls are
// taken and the envelope of each answer are the protocol's.
#include <string>

#include <webkit/webkit.h>

#include "app/dispatcher.h"
#include "lib/app_handle.h"

namespace halvora::shell {

class Bridge {
public:
    Bridge(const Dispatcher& dispatcher, AppHandle app, std::string key);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Adds the bridge object to every top-level page of `view` and starts taking its calls.
    // The bridge must outlive the view.
    void attach(WebKitWebView* view);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply) const;

    const Dispatcher& dispatcher_;
    AppHandle app_;
    std::string key_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace halvora::shell
