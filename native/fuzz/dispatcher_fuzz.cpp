// The dispatcher's decoding of a call: the command name up to the first line feed, its
// argument text after it. A call is taken exactly when the name is one of the five, byte for
// byte; a taken call is answered exactly once; each operation gets just what a plain reading
// of the argument text holds, and every refusal names its command.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "app/dispatcher.h"
#include "fuzz_support.h"

using namespace halvora;
using namespace std::chrono_literals;

namespace {

struct Answer {
    bool ok;
    std::string text;
};

class OneAnswer final : public Responder {
public:
    void resolve_json(std::string json_text) override { record({true, std::move(json_text)}); }
    void reject(std::string message) override { record({false, std::move(message)}); }
    Answer wait() {
        FUZZ_REQUIRE(answer_.wait_for(10s) == std::future_status::ready);
        return answer_.get();
    }
    int count() const { return count_; }

private:
    void record(Answer answer) {
        FUZZ_REQUIRE(count_++ == 0);
        promise_.set_value(std::move(answer));
    }
    std::promise<Answer> promise_;
    std::future<Answer> answer_ = promise_.get_future();
    std::atomic<int> count_{0};
};

// The snapshot save_vault was handed, read on this thread once the answer is in.
std::string saved;

const Dispatcher& dispatcher() {
    static const Dispatcher made(CommandTable{
        .platform_status = [](const AppHandle&) -> Result<json::Value> { return json::Value(json::Object{{"fuzz", true}}); },
        .load_vault = [](const AppHandle&) -> Result<std::string> { return std::string("{\"stored\":1}"); },
        .save_vault =
            [](const AppHandle&, simdjson::dom::element snapshot) -> Status {
                saved = fuzz::compact(snapshot, json::MemberOrder::as_given);
                return done();
            },
        .forget_vault = [](const AppHandle&) -> Result<std::string> { return std::string("null"); },
        .run_local_prompt =
            [](const AppHandle&, std::string prompt, std::string context) -> Result<std::string> {
                return prompt + "\n" + context;
            },
    });
    return made;
}

AppHandle no_folders() {
    auto none = [] { return Result<std::filesystem::path>(fail("no folders here")); };
    return AppHandle{none, none};
}

simdjson::dom::parser reader;

// The answer a call must get, from the argument text read on its own.
Answer expected_answer(std::string_view command, std::string_view args) {
    const std::string name = "Command " + std::string(command);
    auto parsed = json::parse(reader, args.empty() ? std::string_view("{}") : args);
    if (!parsed) return {false, name + " received arguments that are not valid JSON."};
    simdjson::dom::object arguments;
    if (parsed->get(arguments) != simdjson::SUCCESS) return {false, name + " expects its arguments as a JSON object."};

    if (command == "platform_status") return {true, "{\"fuzz\":true}"};
    if (command == "load_vault") return {true, "{\"stored\":1}"};
    if (command == "forget_vault") return {true, "null"};
    if (command == "save_vault") {
        simdjson::dom::element snapshot;
        if (arguments.at_key("snapshot").get(snapshot) != simdjson::SUCCESS)
            return {false, name + " is missing its argument snapshot."};
        return {true, "null"};
    }
    std::string texts[2];
    int i = 0;
    for (std::string_view key : {"prompt", "context"}) {
        simdjson::dom::element value;
        if (arguments.at_key(key).get(value) != simdjson::SUCCESS)
            return {false, name + " is missing its argument " + std::string(key) + "."};
        std::string_view text;
        if (value.get(text) != simdjson::SUCCESS)
            return {false, name + " expects its argument " + std::string(key) + " to be a string."};
        texts[i++] = text;
    }
    std::string reply;
    json::write_string(reply, texts[0] + "\n" + texts[1]);
    return {true, reply};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const std::size_t split = input.find('\n');
    const std::string_view command = input.substr(0, split);
    const std::string_view args = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const bool known = command == "platform_status" || command == "load_vault" || command == "save_vault" ||
                       command == "forget_vault" || command == "run_local_prompt";
    saved.clear();
    auto responder = std::make_shared<OneAnswer>();
    const bool taken = dispatcher().dispatch(command, args, no_folders(), responder);
    FUZZ_REQUIRE(taken == known);
    if (!taken) {
        FUZZ_REQUIRE(responder->count() == 0);
        return 0;
    }

    const Answer answer = responder->wait();
    const Answer expected = expected_answer(command, args);
    FUZZ_REQUIRE(answer.ok == expected.ok);
    FUZZ_REQUIRE(answer.text == expected.text);
    if (answer.ok && command == "save_vault") {
        simdjson::dom::element snapshot;
        FUZZ_REQUIRE(json::parse(reader, args)->at_key("snapshot").get(snapshot) == simdjson::SUCCESS);
        FUZZ_REQUIRE(saved == fuzz::compact(snapshot, json::MemberOrder::as_given));
    }
    return 0;
}
