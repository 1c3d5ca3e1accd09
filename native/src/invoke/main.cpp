// halvora-invoke COMMAND [JSON-ARGS | -]: runs one command through the same dispatcher as the
// window, without a window. The result's JSON goes to standard output (exit 0), a command error
// to standard error (exit 1), wrong usage to standard error (exit 2). "-" reads the arguments
// from standard input, for a snapshot too large for a command line. Two options beside the
// commands carry the vault's key to another computer in a file (app/key_options.h). It never
// shows the login keyring's unlock prompt (lib/app_handle.h): a locked keyring is answered with
// its sentence at once.
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "app/key_options.h"
#include "invoke/console.h"
#include "lib/app_handle.h"

namespace {

constexpr std::string_view usage =
    "usage: halvora-invoke COMMAND [JSON-ARGS | -]\n"
    "  COMMAND    platform_status, load_vault, save_vault, forget_vault or run_local_prompt\n"
    "  JSON-ARGS  the argument object, e.g. '{\"prompt\":\"Hi\",\"context\":\"\"}' (default {})\n"
    "  -          read the argument object from standard input\n"
    "usage: halvora-invoke --export-vault-key FILE | --import-vault-key FILE\n"
    "  the vault's key out of the login keyring into FILE (a new file), or from FILE into it\n";

// The answer of the one call, handed from whichever thread gives it to the main thread.
class WaitingResponder final : public halvora::Responder {
public:
    struct Answer {
        bool ok;
        std::string text;
    };

    void resolve_json(std::string json_text) override { answer_.set_value({true, std::move(json_text)}); }
    void reject(std::string message) override { answer_.set_value({false, std::move(message)}); }
    Answer wait() { return answer_.get_future().get(); }

private:
    std::promise<Answer> answer_;
};

// Whole blocks, not characters: a 12 MiB snapshot arrives this way.
bool read_all(std::FILE* stream, std::string& out) {
    char block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) out.append(block, got);
    return !std::ferror(stream);
}

void write_line(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    halvora::invoke::use_binary_streams();
    const auto arguments = halvora::invoke::utf8_arguments(argc, argv);
    if (!arguments) {
        write_line(stderr, "halvora-invoke: the arguments could not be read as UTF-8.");
        return 2;
    }
    const std::vector<std::string>& args = *arguments;
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(usage.data(), stdout);
        return 0;
    }
    if (args.empty() || args.size() > 2) {
        std::fputs(usage.data(), stderr);
        return 2;
    }

    if (halvora::is_key_option(args[0])) {
        if (args.size() != 2) {
            std::fputs(usage.data(), stderr);
            return 2;
        }
        const auto moved = halvora::run_key_option(args[0], args[1]);
        write_line(moved ? stdout : stderr, moved ? *moved : moved.message());
        return moved ? 0 : 1;
    }

    const std::string_view command = args[0];
    std::string args_json;
    if (args.size() == 2 && args[1] == "-") {
        if (!read_all(stdin, args_json)) {
            write_line(stderr, "halvora-invoke: could not read the arguments from standard input.");
            return 2;
        }
    } else if (args.size() == 2) {
        args_json = args[1];
    }

    // The exit status must be the one returned here, never left to a thread still ending beside
    // the process's exit: the prompt's thread is joined before main returns.
    std::vector<std::thread> tasks;
    auto responder = std::make_shared<WaitingResponder>();
    const halvora::Dispatcher dispatcher(halvora::CommandTable::real(),
                                         [&tasks](std::function<void()> task) { tasks.emplace_back(std::move(task)); });
    if (!dispatcher.dispatch(command, args_json, halvora::user_app_handle(halvora::UnlockPrompt::never), responder)) {
        write_line(stderr, halvora::command_not_found_message(command));
        return 1;
    }
    WaitingResponder::Answer answer = responder->wait();
    for (auto& task : tasks) task.join();
    write_line(answer.ok ? stdout : stderr, answer.text);
    return answer.ok ? 0 : 1;
}
