// Sidecar files reached through symbolic links. Linux only: MinGW's std::filesystem cannot make
// a link, and on Windows making one takes a privilege a user rarely holds.
#include "runtime/runtime_discovery.h"

#include <gtest/gtest.h>

#include "runtime/model_selection.h"
#include "platform_status_record.h"
#include "runtime_fixtures.h"

namespace halvora::runtime::testing {
namespace {

// With Ollama unreachable, the record rests on the sidecar files. A symbolic link to a regular
// file counts as that file, and a dangling link at the model path leaves the model unconfigured
// while the executable link still counts.
TEST(PlatformStatus, FollowsLinksToRegularFilesOnly) {
    // Unset so that no override can affect the model choice.
    ScopedEnv no_override(model_override_variable, std::nullopt);
    ClosedPort closed;
    RuntimeSettings settings;
    // A closed port makes Ollama unreachable, so the bundled sidecar decides the record.
    settings.ollama_address = closed.base_address();

    DataDir data;
    data.place_file("elsewhere/llama-cli");
    data.place_file("elsewhere/model.gguf");
    std::filesystem::create_directories(data.path() / "runtime");
    std::filesystem::create_directories(data.path() / "models");
    std::filesystem::create_symlink(data.path() / "elsewhere/llama-cli", data.path() / "runtime/llama-cli");
    std::filesystem::create_symlink(data.path() / "missing.gguf", data.path() / "models/active.gguf");
    auto record = platform_status(data.app(), settings);
    ASSERT_TRUE(record);
    EXPECT_EQ(record_text(*record), expected_record(true, false, "bundled_llama_cpp", "null"))
        << "a dangling link is no model file";

    // The dangling link is replaced in place so that the second record differs only in the model
    // link's target.
    std::filesystem::remove(data.path() / "models/active.gguf");
    std::filesystem::create_symlink(data.path() / "elsewhere/model.gguf", data.path() / "models/active.gguf");
    record = platform_status(data.app(), settings);
    ASSERT_TRUE(record);
    EXPECT_EQ(record_text(*record), expected_record(true, true, "bundled_llama_cpp", R"("active.gguf")"));
}

}  // namespace
}  // namespace halvora::runtime::testing
