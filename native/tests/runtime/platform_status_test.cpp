// The platform status record: this platform's fixed facts, then which runtime a chat message
// would use.
#include "runtime/runtime_discovery.h"

#include <gtest/gtest.h>

#include "runtime/model_selection.h"
#include "platform_status_record.h"
#include "runtime_fixtures.h"
#include "support/platform_expectations.h"

namespace halvora::runtime::testing {
namespace {

using halvora::testing::this_platform;

// Each value stands for one scripted answer from the fake server on /api/tags; not_running points
// the settings at a closed port instead.
enum class Ollama { selects_gemma, no_usable_model, not_running, error_status, too_slow, size_missing };

struct StatusCase {
    const char* label;
    Ollama ollama;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::string expected;
};

// A usable Ollama model wins over the sidecar. Otherwise the sidecar needs its executable as a
// regular file for sidecarFound, and the model file as a regular file under models for
// modelConfigured. A model file alone is unavailable. Ollama errors, timeouts and unreadable lists
// fall back to the sidecar without failing the record.
TEST(PlatformStatus, RecordFollowsOllamaThenTheSidecar) {
    const std::string exe = "runtime/" + std::string(this_platform.sidecar_executable);
    const std::string model = "models/active.gguf";
    const std::string ollama_tag = expected_record(true, true, "ollama_loopback", R"("gemma3:4b")");
    const std::string bundled_ready = expected_record(true, true, "bundled_llama_cpp", R"("active.gguf")");
    const std::string bundled_no_model = expected_record(true, false, "bundled_llama_cpp", "null");
    const std::string unavailable = expected_record(false, false, "unavailable", "null");
    const std::vector<StatusCase> cases = {
        {"nothing at all", Ollama::not_running, {}, {}, unavailable},
        {"an Ollama model, no sidecar", Ollama::selects_gemma, {}, {}, ollama_tag},
        {"an Ollama model wins over a full sidecar", Ollama::selects_gemma, {exe, model}, {}, ollama_tag},
        {"executable and model, no usable Ollama model", Ollama::no_usable_model, {exe, model}, {},
         bundled_ready},
        {"executable only", Ollama::no_usable_model, {exe}, {}, bundled_no_model},
        {"model file only", Ollama::no_usable_model, {model}, {}, unavailable},
        {"a directory named like the executable", Ollama::not_running, {model}, {exe}, unavailable},
        {"a directory named active.gguf", Ollama::not_running, {exe}, {model}, bundled_no_model},
        {"model file inside runtime", Ollama::not_running, {exe, "runtime/active.gguf"}, {},
         bundled_no_model},
        {"Ollama error status", Ollama::error_status, {exe, model}, {}, bundled_ready},
        {"Ollama slower than the limit", Ollama::too_slow, {exe, model}, {}, bundled_ready},
        {"Ollama list entry without size", Ollama::size_missing, {exe, model}, {}, bundled_ready},
    };
    // Unset once for all cases, so every row relies on the listed models and not on an override.
    ScopedEnv no_override(model_override_variable, std::nullopt);
    for (const auto& c : cases) {
        DataDir data;
        for (const auto& file : c.files) data.place_file(file);
        for (const auto& directory : c.directories) data.place_directory(directory);
        FakeOllama ollama;
        // Runs while `ollama` already holds its default tags, so too_slow and the default case can
        // start from the usable list.
        ollama.tags = [&] {
            switch (c.ollama) {
                case Ollama::no_usable_model:
                    return HttpResponse::json(R"({"models":[{"name":"gemma3:4b","size":0}]})");
                case Ollama::error_status: return HttpResponse::json("{}", 500);
                case Ollama::size_missing:
                    return HttpResponse::json(R"({"models":[{"name":"gemma3:4b"}]})");
                case Ollama::too_slow: {
                    // The default list with a 1,500 ms delay, past the 300 ms status limit set
                    // below.
                    HttpResponse slow = ollama.tags;
                    slow.delay = std::chrono::milliseconds(1'500);
                    return slow;
                }
                default: return ollama.tags;
            }
        }();
        RuntimeSettings settings = ollama.settings();
        // Short enough for too_slow to time out, long enough for a prompt answer.
        settings.status_list_limit = std::chrono::milliseconds(300);
        ClosedPort closed;
        // Only not_running goes to a closed port; every other case talks to the fake server.
        if (c.ollama == Ollama::not_running) settings.ollama_address = closed.base_address();

        auto record = platform_status(data.app(), settings);
        ASSERT_TRUE(record) << c.label << ": " << record.message();
        EXPECT_EQ(record_text(*record), c.expected) << c.label;
    }
}

// The only case that fails the record: the data directory cannot be resolved, and Ollama is not
// contacted.
TEST(PlatformStatus, UnresolvedDataDirectoryIsTheOnlyFailure) {
    FakeOllama ollama;
    auto record = platform_status(unresolvable_app(), ollama.settings());
    ASSERT_FALSE(record);
    EXPECT_EQ(record.message(), "Lioro could not resolve its private runtime directory.");
    EXPECT_TRUE(ollama.server.requests().empty()) << "nothing else is done";
}

// Both paths are built from the data directory alone; the directory stays empty afterwards, so
// nothing is created on the way.
TEST(LocateRuntime, BuildsBothPathsWithoutTouchingTheDisk) {
    DataDir data;
    auto paths = locate_runtime(data.app());
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->executable, data.path() / "runtime" / this_platform.sidecar_executable);
    EXPECT_EQ(paths->model, data.path() / "models" / "active.gguf");
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

}  // namespace
}  // namespace halvora::runtime::testing
