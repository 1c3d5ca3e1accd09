#include "bridge.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gobject_ptr.h"
#include "page_origin.h"
#include "shell_core/bridge_protocol.h"

namespace halvora::shell {
namespace {

// One call's way back. WebKit objects may only be touched on the main thread, so both the
// answer and the last release of the reply travel there.
struct PendingReply {
    ScriptMessageReplyPtr reply;
    GObjectPtr<JSCContext> context;
};

struct Delivery {
    std::unique_ptr<PendingReply> pending;
    std::optional<std::string> answer;  // none: let the reply drop
};

gboolean deliver_on_main(gpointer data) {
    std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
    if (delivery->answer) {
        auto value = take_ref(
            jsc_value_new_string(delivery->pending->context.get(), delivery->answer->c_str()));
        webkit_script_message_reply_return_value(delivery->pending->reply.get(), value.get());
    }
    return G_SOURCE_REMOVE;
}

void post_to_main(std::unique_ptr<PendingReply> pending, std::optional<std::string> answer) {
    auto* delivery = new Delivery{std::move(pending), std::move(answer)};
    // Runs at once when called on the main thread; from a worker it waits for the main loop.
    g_main_context_invoke(nullptr, deliver_on_main, delivery);
}

// The envelope and the first-answer rule are the protocol's; this delivers the one answer, or
// drops the reply when the call was never answered.
class ReplyResponder final : public bridge_protocol::EnvelopeResponder {
public:
    explicit ReplyResponder(std::unique_ptr<PendingReply> pending) : pending_(std::move(pending)) {}
    ~ReplyResponder() override {
        if (pending_) post_to_main(std::move(pending_), std::nullopt);
    }

private:
    void deliver(std::string envelope) override {
        post_to_main(std::move(pending_), std::move(envelope));
    }

    std::unique_ptr<PendingReply> pending_;
};

// The whole string, as UTF-8 bytes, or none. A C string would end at the first NUL, and
// "load_vault\0x" would then be dispatched as load_vault. The conversion to UTF-8 also stops,
// without a word, at a lone surrogate, which would make "forget_vault\uD800x" forget_vault:
// a string that did not convert whole is no string of the page's.
std::optional<std::string> string_member(JSCValue* object, const char* name) {
    auto member = take_ref(jsc_value_object_get_property(object, name));
    if (!member || !jsc_value_is_string(member.get())) return std::nullopt;
    GBytesPtr bytes(jsc_value_to_string_as_bytes(member.get()));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    std::string text(data != nullptr ? data : "", size);
    auto length = take_ref(jsc_value_object_get_property(member.get(), "length"));
    if (!length || !jsc_value_is_number(length.get()) ||
        jsc_value_to_double(length.get()) !=
            static_cast<double>(bridge_protocol::utf16_units(text))) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

Bridge::Bridge(const Dispatcher& dispatcher, AppHandle app, std::string key)
    : dispatcher_(dispatcher), app_(std::move(app)), key_(std::move(key)) {}

void Bridge::attach(WebKitWebView* view) {
    view_ = view;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    // Only our own page gets the key: other frames and other origins never see the script.
    const char* allowed[] = {page_url_pattern, nullptr};
    UserScriptPtr script(webkit_user_script_new(
        bridge_protocol::page_script(key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
    // Connected before registering, so that no early message goes unheard.
    const char* handler = bridge_protocol::message_handler_name;
    const std::string signal = std::string("script-message-with-reply-received::") + handler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler,
                                                                            nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<const Bridge*>(self)->handle(message, reply);
    return TRUE;
}

void Bridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) const {
    const char* sender = webkit_web_view_get_uri(view_);
    bridge_protocol::Call call;
    if (jsc_value_is_object(message)) {
        call.key = string_member(message, "key");
        call.command = string_member(message, "command");
        call.args = string_member(message, "args");
    }
    // A refused call gets no answer of ours: the reply drops unanswered, which WebKit settles
    // with undefined, so the caller learns nothing and no command runs.
    if (!bridge_protocol::admit(sender != nullptr && is_page_origin(sender), call, key_)) return;
    auto pending = std::make_unique<PendingReply>(PendingReply{
        ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
        add_ref(jsc_value_get_context(message)),
    });
    bridge_protocol::dispatch(dispatcher_, call, app_,
                              std::make_shared<ReplyResponder>(std::move(pending)));
}

}  // namespace halvora::shell
