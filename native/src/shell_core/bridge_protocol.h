#pragma once
// The command bridge's protocol, the same for every shell: which page calls are taken, how a
// taken call reaches the dispatcher, and the envelope each answer travels back in. A shell adds
// only its transport: the GTK shell a WebKit script message handler with reply
// (shell/bridge.gtk.cpp); the WebView2 shell that docs/windows-shell.md designs, web messages.
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dispatcher.h"
#include "lib/app_handle.h"

namespace halvora::bridge_protocol {

// One call as the shell read it from the page's message: each member is there only when the
// page sent it as a string and it converted whole (never cut at a NUL or a lone surrogate).
struct Call {
    std::optional<std::string> key;
    std::optional<std::string> command;
    std::optional<std::string> args;  // the argument object as JSON text
};

// Whether a call may run: it comes from the page's own origin (the shell's rule, from the
// sender it names), carries all three strings, and its key is the process key (compared in
// constant time). A refused call runs nothing and gets no answer: this writes one line on
// standard error and returns false, and the shell lets the call's reply drop.
bool admit(bool from_page_origin, const Call& call, std::string_view process_key);

// Hands an admitted call to the dispatcher; a name it does not take is answered with
// "Command <name> not found".
void dispatch(const Dispatcher& dispatcher, const Call& call, const AppHandle& app,
              std::shared_ptr<Responder> responder);

// The answer envelopes the page's script reads: {"ok":true,"value":<JSON text>} and
// {"ok":false,"error":<the sentence as a JSON string>}.
std::string resolved(std::string_view json_text);
std::string rejected(std::string_view message);

// A responder that puts each answer in its envelope and hands on only the first: a second one
// would have no promise left to settle. The shell's transport delivers it.
class EnvelopeResponder : public Responder {
public:
    void resolve_json(std::string json_text) final;
    void reject(std::string message) final;

protected:
    // Called at most once, on the thread that answered (a worker's, for run_local_prompt).
    virtual void deliver(std::string envelope) = 0;

private:
    void answer(std::string envelope);
    std::atomic<bool> answered_{false};
};

// The UTF-16 code units that well-formed UTF-8 text stands for. A shell compares them with the
// string's length on the page: a conversion that stopped early, at a lone surrogate, falls short.
std::size_t utf16_units(std::string_view utf8);

// The script injected into the page at document start, with the process key written in as a
// JSON string literal. Everything it relies on is taken before any page script can replace a
// global, the key lives only in its closure, and it defines window.__HALVORA_BRIDGE__, a
// frozen { invoke }. Written for this platform's web view (bridge_protocol.linux.cpp: WebKitGTK,
// posting to the script message handler named below); WebView2's script, which
// docs/windows-shell.md designs, belongs in bridge_protocol.win32.cpp with the Windows shell.
std::string page_script(std::string_view key);

// The WebKit script message handler the Linux script posts to, which the GTK shell registers.
inline constexpr const char* message_handler_name = "halvora";

}  // namespace halvora::bridge_protocol
