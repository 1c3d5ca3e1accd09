#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/dispatcher.h"

namespace halvora {
namespace {

using namespace std::chrono_literals;

struct Answer {
    bool ok;
    std::string text;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << (a.ok ? "resolved " : "rejected ") << a.text;
}

class RecordingResponder final : public Responder {
public:
    void resolve_json(std::string json_text) override { record({true, std::move(json_text)}); }
    void reject(std::string message) override { record({false, std::move(message)}); }

    // Waits for the one answer; the limit only keeps a hung dispatcher from hanging the suite.
    Answer wait() {
        if (future_.wait_for(30s) != std::future_status::ready) return {false, "<no answer>"};
        return future_.get();
    }
    bool answered() const { return answers_ > 0; }
    int answers() const { return answers_; }

private:
    void record(Answer answer) {
        if (answers_++ == 0) promise_.set_value(std::move(answer));
    }
    std::promise<Answer> promise_;
    std::shared_future<Answer> future_ = promise_.get_future().share();
    std::atomic<int> answers_{0};
};

AppHandle test_handle() {
    return AppHandle{
        .local_data_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
        .config_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
    };
}

// Operations that record what they were given and answer fixed values.
struct Recorder {
    std::vector<std::string> calls;
    CommandTable table() {
        return CommandTable{
            .platform_status =
                [this](const AppHandle&) -> Result<json::Value> {
                    calls.push_back("platform_status");
                    return json::Value(json::Object{{"zeta", 1}, {"alpha", nullptr}});
                },
            .load_vault =
                [this](const AppHandle&) -> Result<std::string> {
                    calls.push_back("load_vault");
                    return std::string(R"({"schemaVersion":1})");
                },
            .save_vault =
                [this](const AppHandle&, simdjson::dom::element snapshot) -> Status {
                    std::string text;
                    json::write_compact(text, snapshot, json::MemberOrder::as_given);
                    calls.push_back("save_vault " + text);
                    return done();
                },
            .forget_vault =
                [this](const AppHandle&) -> Result<std::string> {
                    calls.push_back("forget_vault");
                    return fail("Lioro could not forget the encrypted vault.");
                },
            .run_local_prompt =
                [this](const AppHandle&, std::string prompt, std::string context) -> Result<std::string> {
                    calls.push_back("run_local_prompt " + prompt + "|" + context);
                    return "Hello \"" + prompt + "\"";
                },
        };
    }
};

std::optional<Answer> call(const Dispatcher& dispatcher, std::string_view command, std::string_view args) {
    auto responder = std::make_shared<RecordingResponder>();
    if (!dispatcher.dispatch(command, args, test_handle(), responder)) {
        EXPECT_FALSE(responder->answered()) << "a call not taken must not be answered";
        return std::nullopt;
    }
    Answer answer = responder->wait();
    EXPECT_EQ(responder->answers(), 1) << command;
    return answer;
}

TEST(Dispatcher, DecodesEachCallOrRefusesItWithASentence) {
    struct Case {
        std::string_view command;
        std::string_view args;
        std::optional<Answer> answer;  // nullopt: not taken
        std::vector<std::string> calls;
    };
    const std::string_view run = "run_local_prompt";
    const Case cases[] = {
        {"platform_status", "", Answer{true, R"({"zeta":1,"alpha":null})"}, {"platform_status"}},
        {"load_vault", "{}", Answer{true, R"({"schemaVersion":1})"}, {"load_vault"}},
        {"load_vault", R"({"unknown":[1,2]})", Answer{true, R"({"schemaVersion":1})"}, {"load_vault"}},
        {"forget_vault", "{}", Answer{false, "Lioro could not forget the encrypted vault."}, {"forget_vault"}},
        // Names are compared byte for byte.
        {"Load_Vault", "{}", std::nullopt, {}},
        {"PLATFORM_STATUS", "{}", std::nullopt, {}},
        {"load_vault ", "{}", std::nullopt, {}},
        {std::string_view("load_vault\0", 11), "{}", std::nullopt, {}},
        {"delete_everything", "{}", std::nullopt, {}},
        {"", "{}", std::nullopt, {}},
        // save_vault: any JSON value is a snapshot, even null; without one nothing runs.
        {"save_vault", R"({"snapshot":{"b":1,"a":[true]},"extra":"x"})", Answer{true, "null"},
         {R"(save_vault {"b":1,"a":[true]})"}},
        {"save_vault", R"({"snapshot":null})", Answer{true, "null"}, {"save_vault null"}},
        {"save_vault", "{}", Answer{false, "Command save_vault is missing its argument snapshot."}, {}},
        {"save_vault", "", Answer{false, "Command save_vault is missing its argument snapshot."}, {}},
        {"save_vault", R"({"Snapshot":{}})", Answer{false, "Command save_vault is missing its argument snapshot."}, {}},
        {"save_vault", R"({"snapshot":)", Answer{false, "Command save_vault received arguments that are not valid JSON."}, {}},
        {"save_vault", R"([{"snapshot":{}}])", Answer{false, "Command save_vault expects its arguments as a JSON object."}, {}},
        {"load_vault", "not json", Answer{false, "Command load_vault received arguments that are not valid JSON."}, {}},
        // run_local_prompt: prompt first, then context, both strings.
        {run, R"({"prompt":"hi","context":"notes","extra":5})", Answer{true, R"("Hello \"hi\"")"}, {"run_local_prompt hi|notes"}},
        {run, R"({"prompt":5,"context":""})", Answer{false, "Command run_local_prompt expects its argument prompt to be a string."}, {}},
        {run, R"({"prompt":"hi"})", Answer{false, "Command run_local_prompt is missing its argument context."}, {}},
        {run, R"({"prompt":"hi","context":null})", Answer{false, "Command run_local_prompt expects its argument context to be a string."}, {}},
        {run, R"({"context":5})", Answer{false, "Command run_local_prompt is missing its argument prompt."}, {}},
        {run, "", Answer{false, "Command run_local_prompt is missing its argument prompt."}, {}},
        {run, "{", Answer{false, "Command run_local_prompt received arguments that are not valid JSON."}, {}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        const Dispatcher dispatcher(recorder.table());
        EXPECT_EQ(call(dispatcher, c.command, c.args), c.answer) << c.command << " " << c.args;
        EXPECT_EQ(recorder.calls, c.calls) << c.command << " " << c.args;
    }
    EXPECT_EQ(command_not_found_message("Load_Vault"), "Command Load_Vault not found");
}

TEST(Dispatcher, AFaultInAnOperationBecomesASentence) {
    Recorder recorder;
    CommandTable table = recorder.table();
    table.run_local_prompt = [](const AppHandle&, std::string, std::string) -> Result<std::string> {
        throw std::runtime_error("model crashed");
    };
    table.load_vault = [](const AppHandle&) -> Result<std::string> { throw 42; };
    const Dispatcher dispatcher(table);

    EXPECT_EQ(call(dispatcher, "run_local_prompt", R"({"prompt":"a","context":"b"})"),
              (Answer{false, "Lioro's local model task stopped unexpectedly."}));
    EXPECT_EQ(call(dispatcher, "load_vault", "{}"), (Answer{false, "Command load_vault stopped unexpectedly."}));
}

// A gate that a worker waits on, so a test decides when its work finishes.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> wait_for_it = opened.get_future().share();
};

TEST(Dispatcher, PromptsRunOffTheCallingThreadAndAnswerWhileASynchronousCommandRuns) {
    auto gate = std::make_shared<Gate>();
    std::atomic<int> started{0};
    CommandTable table = Recorder{}.table();
    table.run_local_prompt = [gate, &started](const AppHandle&, std::string prompt, std::string) -> Result<std::string> {
        ++started;
        if (gate->wait_for_it.wait_for(30s) != std::future_status::ready) return fail("gate never opened");
        if (prompt == "second") return fail("Lioro could not reach the local model.");
        return "reply to " + prompt;
    };
    auto first = std::make_shared<RecordingResponder>();
    auto second = std::make_shared<RecordingResponder>();
    table.platform_status = [&](const AppHandle&) -> Result<json::Value> {
        // Holds the calling thread, as a slow status check would, until both prompts answered.
        gate->opened.set_value();
        first->wait();
        second->wait();
        return json::Value(json::Object{{"os", "linux"}});
    };
    const Dispatcher dispatcher(table);

    // Both calls are taken at once, before their work has finished.
    ASSERT_TRUE(dispatcher.dispatch("run_local_prompt", R"({"prompt":"first","context":""})", test_handle(), first));
    ASSERT_TRUE(dispatcher.dispatch("run_local_prompt", R"({"prompt":"second","context":""})", test_handle(), second));
    EXPECT_FALSE(first->answered());
    EXPECT_FALSE(second->answered());

    EXPECT_EQ(call(dispatcher, "platform_status", "{}"), (Answer{true, R"({"os":"linux"})"}));
    EXPECT_EQ(started.load(), 2);
    EXPECT_EQ(first->wait(), (Answer{true, R"("reply to first")"}));
    EXPECT_EQ(second->wait(), (Answer{false, "Lioro could not reach the local model."}));
    EXPECT_EQ(first->answers(), 1);
    EXPECT_EQ(second->answers(), 1);
}

}  // namespace
}  // namespace halvora
