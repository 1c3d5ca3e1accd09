/*
 * Carries a page call through the bridge's shared steps: admit checks the origin, all three
 * strings and the key, dispatch hands an admitted call on, and each answer is wrapped by resolved
 * or rejected and sent once through EnvelopeResponder.
 */
#include "shell_core/bridge_protocol.h"

#include <cstdio>
#include <utility>

#include "lib/json.h"
#include "shell_core/bridge_key.h"

namespace halvora::bridge_protocol {

bool admit(bool from_page_origin, const Call& call, std::string_view process_key) {
    if (from_page_origin && call.key && call.command && call.args &&
        bridge_key::matches(process_key, *call.key)) {
        return true;
    }
    std::fputs("halvora-local: refused a bridge call that did not carry the page's key\n", stderr);
    return false;
}

void dispatch(const Dispatcher& dispatcher, const Call& call, const AppHandle& app,
              std::shared_ptr<Responder> responder) {
    // Dereferences command and args unchecked, so only a call that admit accepted may come here.
    if (!dispatcher.dispatch(*call.command, *call.args, app, responder)) {
        responder->reject(command_not_found_message(*call.command));
    }
}

std::string resolved(std::string_view json_text) {
    std::string text = "{\"ok\":true,\"value\":";
    text.append(json_text).append("}");
    return text;
}

std::string rejected(std::string_view message) {
    std::string text = "{\"ok\":false,\"error\":";
    json::write_string(text, message);
    text += "}";
    return text;
}

void EnvelopeResponder::resolve_json(std::string json_text) { answer(resolved(json_text)); }

void EnvelopeResponder::reject(std::string message) { answer(rejected(message)); }

void EnvelopeResponder::answer(std::string envelope) {
    // exchange sets the flag and returns its old value in one step, so of two threads answering at
    // once only one delivers.
    if (!answered_.exchange(true)) deliver(std::move(envelope));
}

std::size_t utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (const unsigned char byte : utf8) {
        // Continuation bytes (10xxxxxx) add nothing, and a four-byte lead (0xF0 and up) adds a
        // surrogate pair: "é😀" is C3 A9 F0 9F 98 80, counted 1 + 2 = 3.
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace halvora::bridge_protocol
