#include "app/dispatcher.h"

#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "app/runtime_commands.h"
#include "app/vault_commands.h"

namespace halvora {
namespace {

constexpr std::string_view platform_status_name = "platform_status";
constexpr std::string_view load_vault_name = "load_vault";
constexpr std::string_view save_vault_name = "save_vault";
constexpr std::string_view forget_vault_name = "forget_vault";
constexpr std::string_view run_local_prompt_name = "run_local_prompt";

constexpr std::string_view task_stopped = "Lioro's local model task stopped unexpectedly.";

std::string sentence(std::string_view command, std::string_view rest) {
    std::string text = "Command ";
    text.append(command).append(rest);
    return text;
}

std::string missing_argument(std::string_view command, std::string_view key) {
    return sentence(command, " is missing its argument ").append(key).append(".");
}

// One answer per call: either JSON text or the sentence that says why there is none.
struct Outcome {
    bool ok;
    std::string text;
};

Outcome succeeded(std::string json_text) { return {true, std::move(json_text)}; }
Outcome failed(std::string message) { return {false, std::move(message)}; }

void answer(Responder& responder, Outcome outcome) {
    if (outcome.ok) {
        responder.resolve_json(std::move(outcome.text));
    } else {
        responder.reject(std::move(outcome.text));
    }
}

// The argument object of a call. Empty text is the page omitting it.
Result<simdjson::dom::object> decode_arguments(json::PrivateParser& parser,
                                               std::string_view command,
                                               std::string_view args_json) {
    auto parsed = parser.parse(args_json.empty() ? std::string_view("{}") : args_json);
    if (!parsed) return fail(sentence(command, " received arguments that are not valid JSON."));
    simdjson::dom::object object;
    if (parsed->get(object) != simdjson::SUCCESS) {
        return fail(sentence(command, " expects its arguments as a JSON object."));
    }
    return object;
}

Result<std::string> decode_string(simdjson::dom::object arguments, std::string_view command,
                                  std::string_view key) {
    simdjson::dom::element value;
    if (arguments.at_key(key).get(value) != simdjson::SUCCESS) {
        return fail(missing_argument(command, key));
    }
    std::string_view text;
    if (value.get(text) != simdjson::SUCCESS) {
        return fail(sentence(command, " expects its argument ").append(key).append(" to be a string."));
    }
    return std::string(text);
}

Outcome from_status(const Status& status) {
    return status ? succeeded("null") : failed(status.message());
}

Outcome run_synchronous(const CommandTable& commands, std::string_view command,
                        simdjson::dom::object arguments, const AppHandle& app) {
    if (command == platform_status_name) {
        auto record = commands.platform_status(app);
        if (!record) return failed(record.message());
        std::string text;
        json::write_compact(text, *record, json::MemberOrder::as_given);
        return succeeded(std::move(text));
    }
    if (command == load_vault_name) {
        auto stored = commands.load_vault(app);
        return stored ? succeeded(std::move(stored).value()) : failed(stored.message());
    }
    if (command == save_vault_name) {
        simdjson::dom::element snapshot;
        if (arguments.at_key("snapshot").get(snapshot) != simdjson::SUCCESS) {
            return failed(missing_argument(command, "snapshot"));
        }
        return from_status(commands.save_vault(app, snapshot));
    }
    auto forgotten = commands.forget_vault(app);
    return forgotten ? succeeded(std::move(forgotten).value()) : failed(forgotten.message());
}

// The whole life of one run_local_prompt call, on its own thread.
Outcome run_prompt_task(const CommandTable::RunLocalPrompt& operation, std::string_view args_json,
                        const AppHandle& app) {
    json::PrivateParser parser;
    auto arguments = decode_arguments(parser, run_local_prompt_name, args_json);
    if (!arguments) return failed(arguments.message());
    auto prompt = decode_string(*arguments, run_local_prompt_name, "prompt");
    if (!prompt) return failed(prompt.message());
    auto context = decode_string(*arguments, run_local_prompt_name, "context");
    if (!context) return failed(context.message());

    auto reply = operation(app, std::move(prompt).value(), std::move(context).value());
    if (!reply) return failed(reply.message());
    std::string text;
    json::write_string(text, *reply);
    return succeeded(std::move(text));
}

void start_prompt_task(const CommandTable::RunLocalPrompt& operation, std::string args_json,
                       const AppHandle& app, std::shared_ptr<Responder> responder,
                       const TaskStarter& start_task) {
    auto task = [operation, args = std::move(args_json), app, responder]() {
        std::optional<Outcome> outcome;
        try {
            outcome = run_prompt_task(operation, args, app);
        } catch (...) {
            outcome = failed(std::string(task_stopped));
        }
        answer(*responder, std::move(*outcome));
    };
    try {
        start_task(std::move(task));
    } catch (const std::system_error&) {
        // No thread to run it on: the task never started, which the page hears the same way.
        responder->reject(std::string(task_stopped));
    }
}

}  // namespace

CommandTable CommandTable::real() {
    return CommandTable{
        .platform_status = runtime::platform_status,
        .load_vault = vault::load_vault,
        .save_vault = vault::save_vault,
        .forget_vault = vault::forget_vault,
        .run_local_prompt = runtime::run_local_prompt,
    };
}

std::string command_not_found_message(std::string_view name) {
    return sentence(name, " not found");
}

TaskStarter detached_threads() {
    return [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
}

Dispatcher::Dispatcher(CommandTable commands, TaskStarter start_task)
    : commands_(std::move(commands)), start_task_(std::move(start_task)) {}

bool Dispatcher::dispatch(std::string_view command, std::string_view args_json,
                          const AppHandle& app, std::shared_ptr<Responder> responder) const {
    if (command == run_local_prompt_name) {
        start_prompt_task(commands_.run_local_prompt, std::string(args_json), app,
                          std::move(responder), start_task_);
        return true;
    }
    if (command != platform_status_name && command != load_vault_name &&
        command != save_vault_name && command != forget_vault_name) {
        return false;
    }

    std::optional<Outcome> outcome;
    try {
        // Synchronous calls come one at a time on their thread, so its parser is reused: a
        // 12 MiB snapshot would otherwise pay for fresh, untouched buffers on every save. The
        // arguments (a whole snapshot, for a save) are wiped from it once the call is done.
        thread_local json::PrivateParser parser;
        struct WipeWhenDone {
            json::PrivateParser& parser;
            ~WipeWhenDone() { parser.wipe(); }
        } wipe_when_done{parser};
        auto arguments = decode_arguments(parser, command, args_json);
        outcome = arguments ? run_synchronous(commands_, command, *arguments, app)
                            : failed(arguments.message());
    } catch (...) {
        // An exception must not unwind into the window's event loop; the page hears a sentence.
        outcome = failed(sentence(command, " stopped unexpectedly."));
    }
    answer(*responder, std::move(*outcome));
    return true;
}

}  // namespace halvora
