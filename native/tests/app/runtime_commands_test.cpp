// The runtime commands as the dispatcher's table calls them: the product's own settings, with
// the runtime's limits kept.
#include "app/runtime_commands.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/local_prompt.h"
#include "runtime/model_selection.h"
#include "runtime/runtime_fixtures.h"

namespace halvora::runtime::testing {
namespace {

class RuntimeCommands : public ::testing::Test {
protected:
    ScopedEnv no_override{model_override_variable, std::nullopt};
    DataDir data;
};

TEST_F(RuntimeCommands, BridgeEntryPointKeepsTheLimits) {
    // Checked without a service: the entry point always speaks to the product's fixed port.
    auto refused = runtime::run_local_prompt(data.app(), std::string(12'289, 'a'), std::string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), prompt_outside_limit);
}

}  // namespace
}  // namespace halvora::runtime::testing
