#include "bridge.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gobject_ptr.h"
#include "lib/bridge_key.h"
#include "lib/json.h"
#include "page_origin.h"

namespace halvora::shell {
namespace {

constexpr const char* handler_name = "halvora";

// Everything the page's script relies on is taken at document start, before any page script
// can replace a global, and the key lives only in this closure.
constexpr std::string_view script_head = R"JS((() => {
  "use strict";
  const key = )JS";
constexpr std::string_view script_tail = R"JS(;
  const channel = window.webkit.messageHandlers.halvora;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const SafePromise = Promise;
  const toText = String;
  // Native strings are UTF-8, which has no lone surrogates: they become U+FFFD here, so that a
  // name such as "forget_vault\uD800" still reaches the host whole and is not found there.
  const toWellFormed = Function.prototype.call.bind(String.prototype.toWellFormed);
  const describe = (error) =>
    toText(error !== null && typeof error === "object" && "message" in error ? error.message : error);
  function invoke(command, args = {}) {
    return new SafePromise((resolve, reject) => {
      let name, argsText;
      try {
        argsText = stringify(args);
        name = toWellFormed(toText(command));
      } catch (error) {
        reject(describe(error));
        return;
      }
      post({ key, command: name, args: argsText === undefined ? "{}" : argsText })
        .then((text) => {
          const answer = parse(text);
          if (answer.ok) resolve(answer.value);
          else reject(answer.error);
        })
        .catch((error) => reject(describe(error)));
    });
  }
  Object.defineProperty(window, "__HALVORA_BRIDGE__", {
    value: Object.freeze({ invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
)JS";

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

class ReplyResponder final : public Responder {
public:
    explicit ReplyResponder(std::unique_ptr<PendingReply> pending) : pending_(pending.release()) {}
    ~ReplyResponder() override {
        if (PendingReply* left = pending_.exchange(nullptr)) {
            post_to_main(std::unique_ptr<PendingReply>(left), std::nullopt);
        }
    }

    void resolve_json(std::string json_text) override {
        send("{\"ok\":true,\"value\":" + json_text + "}");
    }

    void reject(std::string message) override {
        std::string text = "{\"ok\":false,\"error\":";
        json::write_string(text, message);
        text += "}";
        send(std::move(text));
    }

private:
    // The first answer wins; a second one would have no promise left to settle.
    void send(std::string text) {
        if (PendingReply* pending = pending_.exchange(nullptr)) {
            post_to_main(std::unique_ptr<PendingReply>(pending), std::move(text));
        }
    }

    std::atomic<PendingReply*> pending_;
};

// The UTF-16 code units that well-formed UTF-8 text stands for.
std::size_t utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (const unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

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
        jsc_value_to_double(length.get()) != static_cast<double>(utf16_units(text))) {
        return std::nullopt;
    }
    return text;
}

std::string bridge_script(const std::string& key) {
    std::string script(script_head);
    json::write_string(script, key);
    script += script_tail;
    return script;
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
        bridge_script(key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
    // Connected before registering, so that no early message goes unheard.
    const std::string signal = std::string("script-message-with-reply-received::") + handler_name;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                            nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<const Bridge*>(self)->handle(message, reply);
    return TRUE;
}

void Bridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) const {
    const char* sender = webkit_web_view_get_uri(view_);
    std::optional<std::string> key, command, args;
    if (jsc_value_is_object(message)) {
        key = string_member(message, "key");
        command = string_member(message, "command");
        args = string_member(message, "args");
    }
    // A refused call gets no answer of ours: the reply drops unanswered, which WebKit settles
    // with undefined, so the caller learns nothing and no command runs.
    if (sender == nullptr || !is_page_origin(sender) || !key || !command || !args ||
        !bridge_key::matches(key_, *key)) {
        std::fputs("halvora-local: refused a bridge call that did not carry the page's key\n", stderr);
        return;
    }
    auto pending = std::make_unique<PendingReply>(PendingReply{
        ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
        add_ref(jsc_value_get_context(message)),
    });
    auto responder = std::make_shared<ReplyResponder>(std::move(pending));
    if (!dispatcher_.dispatch(*command, *args, app_, responder)) {
        responder->reject(command_not_found_message(*command));
    }
}

}  // namespace halvora::shell
