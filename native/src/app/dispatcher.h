#pragma once
// The five commands of the page, GTK-free: picks the operation by name, decodes the arguments,
// runs it and answers through the responder. The four synchronous commands run on the calling
// (main) thread; run_local_prompt runs on a worker thread of its own.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "lib/app_handle.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvora {

// How one answer goes back to the caller. Usable from any thread; the dispatcher answers each
// call exactly once.
struct Responder {
    virtual void resolve_json(std::string json_text) = 0;
    virtual void reject(std::string message) = 0;
    virtual ~Responder() = default;
};

// The operations behind the commands; tests replace members to observe or stall them.
struct CommandTable {
    std::function<Result<json::Value>(const AppHandle&)> platform_status;
    std::function<Result<std::string>(const AppHandle&)> load_vault;  // JSON text
    std::function<Status(const AppHandle&, simdjson::dom::element)> save_vault;
    std::function<Result<std::string>(const AppHandle&)> forget_vault;  // JSON text
    using RunLocalPrompt =
        std::function<Result<std::string>(const AppHandle&, std::string, std::string)>;
    RunLocalPrompt run_local_prompt;  // blocking; always called on a worker thread

    // The real vault and runtime operations.
    static CommandTable real();
};

// "Command <name> not found": the answer for a call the dispatcher did not take.
std::string command_not_found_message(std::string_view name);

// Starts run_local_prompt's work on a thread. By default the thread is detached: the window
// goes on and nothing waits for it. A caller that ends once answered (halvora-invoke) keeps the
// thread and joins it, so that nothing of the call is still running when the process exits.
using TaskStarter = std::function<void(std::function<void()>)>;
TaskStarter detached_threads();

class Dispatcher {
public:
    explicit Dispatcher(CommandTable commands = CommandTable::real(), TaskStarter start_task = detached_threads());

    // False when the name is none of the five (compared byte for byte); the caller then rejects
    // with command_not_found_message. True once the call is taken: the responder will be
    // answered, at once for a synchronous command, later from a worker for run_local_prompt.
    // `args_json` is the argument object as JSON text; empty text means {}.
    bool dispatch(std::string_view command, std::string_view args_json, const AppHandle& app,
                  std::shared_ptr<Responder> responder) const;

private:
    CommandTable commands_;
    TaskStarter start_task_;
};

}  // namespace halvora
