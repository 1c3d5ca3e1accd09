// The host's side of the contract with the page (contract/page-host.json): the commands the
// dispatcher takes and the limits the vault and the runtime keep. A change to either fails here
// until the file, and with it the page's side, agrees.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <simdjson.h>

#include "app/dispatcher.h"
#include "runtime/local_prompt.h"
#include "vault/snapshot_contract.h"
#include "vault/vault_store.h"

namespace halvora {
namespace {

using namespace std::chrono_literals;

// Loads the contract file once for the whole suite and reads members by dotted path.
class ContractFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        parser_ = std::make_unique<simdjson::dom::parser>();
        const auto loaded = parser_->load(HALVORA_CONTRACT_FILE);
        // A failed load reports the path that could not be read.
        ASSERT_FALSE(loaded.error()) << "cannot read " << HALVORA_CONTRACT_FILE;
        // contract_ is a view into memory owned by parser_, so the parser is kept for as long as
        // the element is used.
        contract_ = loaded.value_unsafe();
    }

    // The member at a dotted path such as "snapshot.sources".
    static simdjson::dom::element at(const std::string& path) {
        simdjson::dom::element here = contract_;
        std::size_t from = 0;
        // Uses <= so that the last segment, or the whole path when it has no dot, is also read.
        // For "snapshot.sources" the first pass takes "snapshot" and moves from to 9; the second
        // finds no dot, takes "sources" and moves from to 17, past the size of 16.
        while (from <= path.size()) {
            const std::size_t dot = std::min(path.find('.', from), path.size());
            // A missing member is an error from value(), not an empty element.
            here = here[path.substr(from, dot - from)].value();
            from = dot + 1;
        }
        return here;
    }

    static std::vector<std::string> list(const std::string& path) {
        std::vector<std::string> out;
        // Every item must be a string, or value() fails the test.
        const simdjson::dom::array items = at(path).get_array().value();
        for (const auto item : items) out.emplace_back(item.get_string().value());
        return out;
    }

    static inline std::unique_ptr<simdjson::dom::parser> parser_;
    static inline simdjson::dom::element contract_;
};

// Maps each limit's path in the contract to the host's own constant. Its keys are also the full
// list of limits the host claims.
const std::map<std::string, std::uint64_t> host_limits = {
    {"snapshot.sources", vault::max_sources},
    {"snapshot.documents", vault::max_documents},
    {"snapshot.people", vault::max_people},
    {"snapshot.bodyBytes", vault::max_body_bytes},
    {"snapshot.storedBytes", vault::max_plaintext_bytes},
    {"prompt.promptBytes", runtime::prompt_byte_limit},
    {"prompt.contextBytes", runtime::context_byte_limit},
    {"prompt.replyBytes", runtime::reply_byte_limit},
};

TEST_F(ContractFile, ChecksEveryLimitTheContractGivesTheHostAndNoOther) {
    // "commands" is the one host entry that is not a limit; the dispatcher test below checks it.
    // Comparing sets ignores the order the file lists them in.
    std::set<std::string> checked{"commands"};
    for (const auto& limit : host_limits) checked.insert(limit.first);
    const std::vector<std::string> host = list("sides.host");
    EXPECT_EQ(checked, std::set<std::string>(host.begin(), host.end()));
}

TEST_F(ContractFile, EachLimitIsTheContracts) {
    // get_uint64 also refuses a negative or fractional number in the file.
    for (const auto& [path, value] : host_limits) EXPECT_EQ(value, at(path).get_uint64().value()) << path;
}

// Each operation says its own name when called; a command must reach the operation of its name.
class NamedResponder final : public Responder {
public:
    // The promise can be set only once, so the dispatcher must answer each responder with either a
    // result or a refusal, not both.
    void resolve_json(std::string) override { answered_.set_value(true); }
    void reject(std::string) override { answered_.set_value(false); }
    // get_future may be called once, so each responder is waited on a single time, for at most 30
    // seconds.
    bool wait() { return answered_.get_future().wait_for(30s) == std::future_status::ready; }

private:
    std::promise<bool> answered_;
};

TEST_F(ContractFile, TheDispatcherTakesEachCommandAndRoutesItToItsOperation) {
    std::mutex guard;
    std::vector<std::string> reached;
    // Operations may run off the test thread, so each record is taken under the mutex.
    auto reach = [&](std::string name) {
        std::lock_guard lock(guard);
        reached.push_back(std::move(name));
    };
    CommandTable table{
        .platform_status = [&](const AppHandle&) -> Result<json::Value> { reach("platform_status"); return json::Value(nullptr); },
        .load_vault = [&](const AppHandle&) -> Result<std::string> { reach("load_vault"); return std::string("null"); },
        .save_vault = [&](const AppHandle&, simdjson::dom::element) -> Status { reach("save_vault"); return done(); },
        .forget_vault = [&](const AppHandle&) -> Result<std::string> { reach("forget_vault"); return std::string("null"); },
        .run_local_prompt = [&](const AppHandle&, std::string, std::string) -> Result<std::string> {
            reach("run_local_prompt");
            return std::string();
        },
    };
    const Dispatcher dispatcher(std::move(table));
    // Both folder lookups fail; the recording operations never ask for them.
    const AppHandle app{
        .local_data_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
        .config_dir = [] { return Result<std::filesystem::path>(fail("no folders in this test")); },
    };
    // Only commands that take arguments get the smallest ones they accept; all others are sent
    // "{}".
    const std::map<std::string, std::string> arguments = {
        {"save_vault", R"({"snapshot":{}})"},
        {"run_local_prompt", R"({"prompt":"","context":""})"},
    };
    const std::vector<std::string> commands = list("commands");
    for (const std::string& command : commands) {
        const auto responder = std::make_shared<NamedResponder>();
        const auto args = arguments.find(command);
        ASSERT_TRUE(dispatcher.dispatch(command, args == arguments.end() ? "{}" : args->second, app, responder))
            << command;
        // Each answer is awaited before the next command is sent, so reached must list the
        // operations in the contract's own order.
        ASSERT_TRUE(responder->wait()) << command;
    }
    std::lock_guard lock(guard);
    EXPECT_EQ(reached, commands);
}

}  // namespace
}  // namespace halvora
