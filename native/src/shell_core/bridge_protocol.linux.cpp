#include "shell_core/bridge_protocol.h"

#include <string>
#include <string_view>

#include "lib/json.h"

namespace halvora::bridge_protocol {
namespace {

// WebKitGTK: the script posts each call to the script message handler `halvora`
// (message_handler_name), whose reply settles the call's promise with the answer's envelope.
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

}  // namespace

std::string page_script(std::string_view key) {
    std::string script(script_head);
    json::write_string(script, key);
    script += script_tail;
    return script;
}

}  // namespace halvora::bridge_protocol
